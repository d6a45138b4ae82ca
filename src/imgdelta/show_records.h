#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Returns the first record of show output: its lines up to the first empty
// line, each ended by a line feed; empty when the output starts with one.
std::string firstShowRecord(std::string_view output);

// Splits the standard output of one "show a:arch a b:arch b ..." run into the
// first record of each name, in the order of names (empty for a name without
// one). The records must come as the tool prints them, one after another in
// the order asked: each has one Package field naming the current name or one
// after it. Nothing when they do not, or the output is no plain run of records.
std::optional<std::vector<std::string>> splitShowOutput(std::string_view output, const std::vector<std::string>& names);
