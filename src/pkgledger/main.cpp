#include <cstdio>
#include <string>
#include <vector>

#include "pkgledger/command_line.h"

// The one place where pkgledger prints how its run ended.
int main(int argc, char** argv) {
  const platform::RunEnd end = runPkgledger(std::vector<std::string>(argv + 1, argv + argc));
  std::fwrite(end.standardOutput.data(), 1, end.standardOutput.size(), stdout);
  std::fflush(stdout);
  std::fwrite(end.standardError.data(), 1, end.standardError.size(), stderr);
  return end.status;
}
