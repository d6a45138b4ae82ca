// Writes a workbook of 100,000 text cells (1,000 rows x 100 columns, a tenth of them
// styled, a few merges), saves it, then opens it and reads every cell back.
// Prints the time of each direction and the peak memory of the process.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/xlsx/workbook.h"

using platform::xlsx::cellName;
using platform::xlsx::columnName;
using platform::xlsx::Workbook;

namespace {

constexpr int kRows = 1000;
constexpr int kColumns = 100;

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Returns the processor time (user and system) used so far: on a busy machine it
// shows the cost better than the wall clock does.
double cpuSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string cellValue(int column, int row) { return "package-" + std::to_string(row) + "-" + columnName(column); }

}  // namespace

int main(int argc, char** argv) {
  std::string path = argc > 1 ? argv[1] : "/tmp/xlsx_bench." + std::to_string(getpid()) + ".xlsx";

  auto start = std::chrono::steady_clock::now();
  double cpuStart = cpuSeconds();
  Workbook book = Workbook::create();
  const std::string sheet = "软件包预装列表";
  if (!book.addSheet(sheet)) {
    return 1;
  }
  book.deleteSheet("Sheet1");
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      if (!book.setCellText(sheet, cellName(column, row), cellValue(column, row))) {
        return 1;
      }
    }
  }
  int style = book.createStyle({"FF7F24", platform::xlsx::HorizontalAlignment::Center});
  for (int column = 0; column < kColumns; column += 10) {  // every tenth column: 10% of the cells
    if (!book.setCellStyle(sheet, cellName(column, 1), cellName(column, kRows), style)) {
      return 1;
    }
  }
  for (int block = 0; block < 5; ++block) {
    if (!book.mergeCells(sheet, cellName(block * 20, 1) + ":" + cellName(block * 20 + 1, 1))) {
      return 1;
    }
  }
  auto saved = book.save(path);
  if (!saved) {
    std::fprintf(stderr, "%s\n", saved.error().message.c_str());
    return 1;
  }
  double writeSeconds = secondsSince(start);
  double writeCpu = cpuSeconds() - cpuStart;

  start = std::chrono::steady_clock::now();
  cpuStart = cpuSeconds();
  auto opened = Workbook::open(path);
  if (!opened) {
    std::fprintf(stderr, "%s\n", opened.error().message.c_str());
    return 1;
  }
  long mismatches = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      auto text = opened->cellText(sheet, cellName(column, row));
      if (!text || *text != cellValue(column, row)) {
        ++mismatches;
      }
    }
  }
  double readSeconds = secondsSince(start);
  double readCpu = cpuSeconds() - cpuStart;

  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("cells: %d, file: %s\n", kRows * kColumns, path.c_str());
  std::printf("create + write + save: %.3f s (cpu %.3f s)\n", writeSeconds, writeCpu);
  std::printf("open + read every cell: %.3f s (cpu %.3f s, %ld mismatches)\n", readSeconds, readCpu, mismatches);
  std::printf("peak memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  if (argc <= 1) {
    unlink(path.c_str());
  }
  return mismatches == 0 ? 0 : 1;
}
