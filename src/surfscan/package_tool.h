#pragma once

#include <string>

// Returns the package tool that fetches and shows packages ("apt" by default).
const std::string& packageTool();

// Sets the package tool once at start-up; an empty name means "apt".
void setPackageTool(const std::string& name);
