#pragma once

#include <map>
#include <string>

#include "imgdelta/pkg_info.h"

// Architecture name (possibly empty) to the package map of that architecture's image.
using ArchMap = std::map<std::string, PkgMap>;
