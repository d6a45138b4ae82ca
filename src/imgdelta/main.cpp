// imgdelta: lists the packages that installation images preinstall, diffs two
// images, and keeps a workbook of both across runs.
#include <iostream>
#include <string>
#include <vector>

#include "imgdelta/command_line.h"
#include "imgdelta/settings.h"

// The one place where imgdelta prints how its run ended.
int main(int argc, char** argv) {
  const platform::RunEnd end = runImgdelta(std::vector<std::string>(argv + 1, argv + argc), loadSettings());
  std::cout << end.standardOutput << std::flush;
  std::cerr << end.standardError << std::flush;
  return end.status;
}
