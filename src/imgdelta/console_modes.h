#pragma once

#include <string>

// Prints every package of one image as "name\tversion\tsource\tsize";
// returns the exit status (1 when the image does not exist).
int showIsoPkgList(const std::string& image);

// Prints the changes between two images, one "kind name first second third"
// line each; returns the exit status (1 when an image does not exist).
int showIsoPkgDiff(const std::string& oldImage, const std::string& newImage);
