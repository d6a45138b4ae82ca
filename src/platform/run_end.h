#pragma once

#include <string>

namespace platform {

// What a program's run leaves for its main to print once it is over: the text
// for standard output, then the text for standard error, and the exit status.
// Lines written while the work went on (logger lines, progress) are not part
// of it; a failure that ends the run is, and nowhere else.
struct RunEnd {
  std::string standardOutput;
  std::string standardError;
  int status = 0;
};

}  // namespace platform
