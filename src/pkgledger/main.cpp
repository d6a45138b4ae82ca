#include <string>
#include <vector>

#include "pkgledger/command_line.h"

int main(int argc, char** argv) { return runPkgledger(std::vector<std::string>(argv + 1, argv + argc)); }
