#pragma once

#include <string>
#include <string_view>
#include <vector>

// Returns the text before the first blank: the name a list line or a
// dependency item is looked up under; empty when the text starts with one.
std::string_view firstWord(std::string_view text);

// Returns the package names of a dependency-style field value: the first word
// of every ", "-separated item and of every "| " alternative inside it, so
// version constraints, architecture lists and build profiles are cut. A value
// without ", " yields only its first word. The lines of a folded value are
// read as one.
std::vector<std::string> dataSplit(std::string_view value);

// Returns the distinct texts of the list, in the order of first occurrence.
std::vector<std::string> removeDuplicateElement(const std::vector<std::string>& list);
