#pragma once

#include <string>

// Returns the help text exactly as manPage prints it.
std::string manPageText();

// Writes the help text to standard output.
void manPage();
