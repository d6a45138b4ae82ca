#pragma once

#include <string>
#include <tl/expected.hpp>

namespace platform {

// An error as the platform layer returns it: a message that names what failed
// and the system's reason (e.g. "open report.json: Permission denied").
struct Error {
  std::string message;
  // What an outside tool said about its failure (its first error line), or
  // empty; kept apart so that messages of a fixed form stay as they are.
  std::string detail{};
  // Set when the input was refused as unsafe to read (not a regular file, beyond a
  // size or expansion limit) rather than found damaged, so callers can tell the two apart.
  bool refused = false;
  // Set when the failure came from a full disk (ENOSPC, or a tool that said
  // so): callers stop their run instead of going on to the next item.
  bool diskFull = false;
};

template <typename T>
using Result = tl::expected<T, Error>;

// Builds the unexpected side of a Result.
inline tl::unexpected<Error> fail(std::string message, std::string detail = {}) {
  return tl::unexpected<Error>(Error{std::move(message), std::move(detail), false});
}

// Builds the unexpected side of a Result for a failure that came from a full disk.
inline tl::unexpected<Error> failDiskFull(std::string message, std::string detail = {}) {
  return tl::unexpected<Error>(Error{std::move(message), std::move(detail), false, true});
}

// Builds the unexpected side of a Result for an input refused as unsafe to read.
inline tl::unexpected<Error> refuse(std::string message) {
  return tl::unexpected<Error>(Error{std::move(message), {}, true});
}

}  // namespace platform
