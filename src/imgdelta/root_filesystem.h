#pragma once

#include <string>

#include "imgdelta/pkg_info.h"

// Mounts the image and its root filesystem (through sudo) in fresh directories of
// the current working directory, adds the installed packages of its dpkg status
// file to the map, and unmounts and removes what it made on every way out.
// Each failure prints its one line on standard output and ends early.
void addRootFilesystemEntries(const std::string& image, const std::string& sudoPassword, PkgMap& map);
