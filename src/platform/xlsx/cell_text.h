#pragma once

#include <string>

namespace platform::xlsx {

// Encodes a cell text for SpreadsheetML: characters XML 1.0 cannot hold (control
// characters other than tab, line feed and carriage return) become _xHHHH_, a literal
// _xHHHH_ keeps its meaning by escaping its underscore as _x005F_, and bytes that are
// not valid UTF-8 become U+FFFD.
std::string encodeCellText(const std::string& text);

// Decodes the _xHHHH_ escapes of a SpreadsheetML text back into characters.
std::string decodeCellText(const std::string& text);

// Tells whether a text is valid UTF-8 without characters XML 1.0 forbids.
bool isXmlSafeUtf8(const std::string& text);

// Returns the number of UTF-16 code units of a valid UTF-8 text (how spreadsheets
// count the length of a sheet name).
size_t utf16Length(const std::string& text);

}  // namespace platform::xlsx
