#pragma once

#include <string>
#include <vector>

// Runs the package tool's "show package" operation (tool, "show", name:arch, name)
// and returns its standard output; standard error and the status are ignored.
// Outputs are remembered per argument vector, so within one run each distinct
// vector starts the tool once.
const std::string& showPackage(const std::string& tool, const std::string& name, const std::string& arch);
