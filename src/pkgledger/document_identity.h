#pragma once

#include <ctime>
#include <string>
#include <string_view>

// Returns a time as the documents write it: "YYYY-MM-DDTHH:MM:SSZ", in UTC.
std::string utcTimestamp(std::time_t time);

// Returns the name-based UUID (version 5, SHA-1, in the URL namespace) of
// text, in lower-case hexadecimal with dashes: the same text always gives the
// same UUID, different texts practically never do.
std::string nameBasedUuid(std::string_view text);
