#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process_runner.h"
#include "platform/temporary_directory.h"

// Helpers shared by the ABI unit tests: a scratch directory and real shared
// objects built by the system C compiler, so nm and abidiff see genuine ELF.
namespace abi_test {

// Makes a scratch directory that is removed with the returned object.
inline platform::TemporaryDirectory scratch() {
  auto directory =
      platform::TemporaryDirectory::create((std::filesystem::temp_directory_path() / "surfscan-abi-XXXXXX").string());
  EXPECT_TRUE(directory.has_value());
  return std::move(*directory);
}

// Writes text to path, creating its parent directories.
inline void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Compiles C source into a shared object at path (parents created), with
// further compiler arguments (-Wl,-soname,…, a version script).
inline void buildSharedObject(const std::filesystem::path& path, const std::string& source,
                              const std::vector<std::string>& extra = {}) {
  std::filesystem::create_directories(path.parent_path());
  const std::string sourcePath = path.string() + ".c";
  writeFile(sourcePath, source);
  platform::ProcessRequest request;
  request.argv = {"gcc", "-shared", "-fPIC", "-o", path.string(), sourcePath};
  request.argv.insert(request.argv.end(), extra.begin(), extra.end());
  request.output = platform::OutputMode::Combined;
  const platform::ProcessResult result = platform::runProcess(request);
  ASSERT_TRUE(result.succeeded()) << result.startError << result.output;
  std::filesystem::remove(sourcePath);
}

// Runs a tool that must succeed.
inline void runTool(const std::vector<std::string>& argv) {
  platform::ProcessRequest request;
  request.argv = argv;
  request.output = platform::OutputMode::Combined;
  const platform::ProcessResult result = platform::runProcess(request);
  ASSERT_TRUE(result.succeeded()) << argv.front() << ": " << result.startError << result.output;
}

// Compiles C source into a static archive of one member at path (parents created).
inline void buildStaticArchive(const std::filesystem::path& path, const std::string& source) {
  std::filesystem::create_directories(path.parent_path());
  const std::string sourcePath = path.string() + ".c";
  const std::string objectPath = path.string() + ".o";
  writeFile(sourcePath, source);
  runTool({"gcc", "-c", "-o", objectPath, sourcePath});
  runTool({"ar", "rcD", path.string(), objectPath});
  std::filesystem::remove(sourcePath);
  std::filesystem::remove(objectPath);
}

// Builds a shared object whose dynamic string table is empty: nm -D accepts
// it, abidiff cannot read its symbols and exits with its error bit.
inline void buildUnreadableObject(const std::filesystem::path& path) {
  buildSharedObject(path.string() + ".whole", "int f(void) { return 1; }\n");
  writeFile(path.string() + ".empty", "");
  runTool(
      {"objcopy", "--update-section", ".dynstr=" + path.string() + ".empty", path.string() + ".whole", path.string()});
  std::filesystem::remove(path.string() + ".whole");
  std::filesystem::remove(path.string() + ".empty");
}

// Reads a whole file; empty when it is missing.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace abi_test
