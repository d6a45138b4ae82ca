#pragma once

#include <string>

#include "imgdelta/settings.h"

// Writes the help text to standard output.
void manPage();

// Prints every package of one image as "name\tversion\tsource\tsize";
// returns the exit status (1 when the image does not exist).
int showIsoPkgList(const std::string& image, const Settings& settings);

// Prints the changes between two images, one "kind name first second third"
// line each; returns the exit status (1 when an image does not exist).
int showIsoPkgDiff(const std::string& oldImage, const std::string& newImage, const Settings& settings);
