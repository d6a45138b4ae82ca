#pragma once

#include <string>

// Tells whether the status of a path can be read (following symbolic links).
bool pathExists(const std::string& path);
