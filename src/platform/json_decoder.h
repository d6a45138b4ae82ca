#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Parses one line of JSON leniently: bytes that are not valid UTF-8 become
// U+FFFD first, so a stray byte inside a string does not fail the line.
// Returns nothing when the line is not JSON (an empty line included).
std::optional<nlohmann::json> parseJsonLine(std::string_view line);

// Finds an object member by name, preferring an exact match and otherwise
// accepting one that differs only in ASCII case (of several such, the first in
// byte order of the names). Null when absent or not an object.
const nlohmann::json* findMember(const nlohmann::json& object, std::string_view name);

// Reads a member as text; nothing when absent or not a string.
std::optional<std::string> memberString(const nlohmann::json& object, std::string_view name);

// Reads a member as a list of texts: null gives an empty list; nothing when
// absent or of another type. Non-string items make the whole member the wrong type.
std::optional<std::vector<std::string>> memberStringList(const nlohmann::json& object, std::string_view name);

// Replaces every byte that is not part of a valid UTF-8 sequence with U+FFFD.
std::string sanitizeUtf8(std::string_view text);

}  // namespace platform
