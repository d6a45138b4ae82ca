#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

// Returns the first stanza that apt-cache prints for the first word of name:
// "showsrc" when source is set, "show" otherwise, standard output and error
// read together. A name that is not a Debian package name (an ":arch"
// qualifier allowed) never reaches the tool and fails like an unknown one, and
// a "showsrc" answer without a Package field is a failed lookup of the name;
// every failure is logged with the name. The error's detail is the tool's
// first error line. Answers are remembered for the whole run: each name is put
// to the tool once per operation (failures logged at every call, as before).
// Safe to call from several threads.
[[nodiscard]] platform::Result<std::string> aptShow(std::string_view name, bool source);

// Returns everything that apt-cache prints for the first word of name, every
// stanza of every version, with aptShow's checks and logging.
[[nodiscard]] platform::Result<std::string> aptShowOutput(std::string_view name, bool source);
