#pragma once

#include <tl/expected.hpp>
#include <string>

namespace platform {

// An error as the platform layer returns it: a message that names what failed
// and the system's reason (e.g. "open report.json: Permission denied").
struct Error {
  std::string message;
};

template <typename T>
using Result = tl::expected<T, Error>;

// Builds the unexpected side of a Result.
inline tl::unexpected<Error> fail(std::string message) { return tl::unexpected<Error>(Error{std::move(message)}); }

}  // namespace platform
