#pragma once

#include <string>
#include <string_view>

namespace platform {

// Quotes text the way Go's %q does: double quotes, backslash escapes for
// quotes, backslashes and control characters, \xNN for bytes that are not
// UTF-8, \uNNNN or \UNNNNNNNN for other non-printable code points.
std::string goQuote(std::string_view text);

}  // namespace platform
