// Writes the API document of a source tree with the tag generator run either
// batched or once per file, so the two can be compared on real source trees.
#include <cstring>
#include <iostream>

#include "surfscan/api_generate.h"

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[3], "batched") != 0 && std::strcmp(argv[3], "per-file") != 0)) {
    std::cerr << "usage: surfscan_api_generate_tool TREE DOCUMENT batched|per-file\n";
    return 2;
  }
  const TagRunMode mode = std::strcmp(argv[3], "batched") == 0 ? TagRunMode::Batched : TagRunMode::PerFile;
  const Outcome<Verdict> generated = createJson(argv[1], argv[2], mode);
  if (!generated) {
    return reportStop(generated.error());
  }
  return *generated == Verdict::Passed ? 0 : 1;
}
