#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

// An installation image as one run knows it: its path and the architecture its
// /.disk/info names (empty when it names none, or when the run does not need it).
struct IsoImage {
  std::string path;
  std::string arch;
};

// Tells whether the status of a path can be read (following symbolic links).
bool pathExists(const std::string& path);

// Returns the content of the first candidate path inside the image that yields
// non-empty content through isoinfo; empty text when none does. An error names
// the image when isoinfo cannot read it (not an ISO 9660 image, cut short) or
// when it is neither a regular file nor a block device.
[[nodiscard]] platform::Result<std::string> readIsoFile(const std::string& image,
                                                        const std::vector<std::string>& candidates);

// Returns the architecture named by an information file's text: its next-to-last
// word, words being split at every single blank; empty with fewer than two words.
std::string archFromDiskInfo(const std::string& text);

// Returns the image at path with its architecture, read once from its /.disk/info;
// readIsoFile's errors.
[[nodiscard]] platform::Result<IsoImage> readIsoImage(const std::string& path);

// Prints the line for an image that cannot be read, as readIsoFile's error names it.
void reportUnreadableImage(const platform::Error& error);
