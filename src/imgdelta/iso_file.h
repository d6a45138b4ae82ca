#pragma once

#include <string>
#include <vector>

// Returns the content of the first candidate path inside the image that yields
// non-empty content through isoinfo; empty text when none does. Never fails.
std::string readIsoFile(const std::string& image, const std::vector<std::string>& candidates);

// Returns the architecture named by an information file's text: its next-to-last
// word, words being split at every single blank; empty with fewer than two words.
std::string archFromDiskInfo(const std::string& text);

// Returns the architecture of the image from its /.disk/info, or empty text.
std::string getIsoArch(const std::string& image);
