#pragma once

#include <string>

#include "imgdelta/run_stop.h"
#include "imgdelta/settings.h"

// Returns the help text.
std::string helpText();

// Returns every package of one image as "name\tversion\tsource\tsize" lines;
// stops the run when the image does not exist or cannot be read.
[[nodiscard]] Outcome<std::string> showIsoPkgList(const std::string& image, const Settings& settings);

// Returns the changes between two images, one "kind name first second third"
// line each; stops the run when an image does not exist or cannot be read.
[[nodiscard]] Outcome<std::string> showIsoPkgDiff(const std::string& oldImage, const std::string& newImage,
                                                  const Settings& settings);
