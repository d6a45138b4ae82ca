#pragma once

#include <string>
#include <vector>

// Runs the tag generator on C and C++ files into one tag file, in directory
// (files are relative to it), with "--options=NONE" first so that no option
// file of the tree or the user applies; true when it started and exited 0.
bool execCtags(const std::string& directory, const std::vector<std::string>& files, const std::string& tagFile);
