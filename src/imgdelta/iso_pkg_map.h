#pragma once

#include <string>

#include "imgdelta/pkg_info.h"

// Builds the package map of one image: its applications, then either its package
// list (with the package tool's source names and sizes) or, with asRoot, the
// installed packages of its dpkg database. Never fails; what cannot be read is left out.
PkgMap isoPkgMap(const std::string& image);
