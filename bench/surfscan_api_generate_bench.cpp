// The API document of a generated tree of 500 headers, with the tag generator
// run once per file and batched over the tree; both documents must be equal.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/temporary_directory.h"
#include "surfscan/api_generate.h"

namespace {

namespace fs = std::filesystem;

constexpr int kHeaders = 500;

void writeTree(const fs::path& tree) {
  fs::create_directories(tree / "debian");
  for (int i = 0; i < kHeaders; ++i) {
    const fs::path directory = tree / "include" / ("group" + std::to_string(i % 10));
    fs::create_directories(directory);
    std::ofstream out(directory / ("mod" + std::to_string(i) + ".h"));
    out << "#define MOD" << i << "_VERSION " << i << "\n"
        << "struct mod" << i << "_state { int level; long count; const char *name; };\n"
        << "enum mod" << i << "_mode { MOD" << i << "_FAST, MOD" << i << "_SAFE };\n";
    for (int f = 0; f < 8; ++f) {
      out << "int mod" << i << "_call" << f << "(struct mod" << i << "_state *state, int arg" << f << ");\n";
    }
  }
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

double generate(const fs::path& tree, TagRunMode mode, std::string& document) {
  const auto start = std::chrono::steady_clock::now();
  if (createJson(tree.string(), ".", "debian/api.json", "0", {""}, mode) != Verdict::Passed) {
    std::cerr << "generation failed\n";
    std::exit(1);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  document = readAll(tree / "debian/api.json");
  return seconds;
}

}  // namespace

int main() {
  auto directory = platform::TemporaryDirectory::create("/tmp/surfscan_bench_XXXXXX");
  if (!directory) {
    std::cerr << directory.error().message << '\n';
    return 1;
  }
  const fs::path tree = fs::path(directory->path()) / "tree";
  writeTree(tree);

  std::string perFileDocument;
  std::string batchedDocument;
  const double perFile = generate(tree, TagRunMode::PerFile, perFileDocument);
  const double batched = generate(tree, TagRunMode::Batched, batchedDocument);
  if (perFileDocument != batchedDocument) {
    std::cerr << "documents differ\n";
    return 1;
  }
  std::printf("%d headers, document %zu bytes: one run per file %.2f s, batched %.3f s, %.1fx faster\n", kHeaders,
              batchedDocument.size(), perFile, batched, perFile / batched);
  return 0;
}
