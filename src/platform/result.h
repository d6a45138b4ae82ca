#pragma once

#include <tl/expected.hpp>
#include <string>

namespace platform {

// An error as the platform layer returns it: a message that names what failed
// and the system's reason (e.g. "open report.json: Permission denied").
struct Error {
  std::string message;
  // What an outside tool said about its failure (its first error line), or
  // empty; kept apart so that messages of a fixed form stay as they are.
  std::string detail;
};

template <typename T>
using Result = tl::expected<T, Error>;

// Builds the unexpected side of a Result.
inline tl::unexpected<Error> fail(std::string message, std::string detail = {}) {
  return tl::unexpected<Error>(Error{std::move(message), std::move(detail)});
}

}  // namespace platform
