#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/process_runner.h"
#include "platform/temporary_directory.h"

// Helpers shared by the ABI unit tests: a scratch directory and real shared
// objects built by the system C compiler, so nm and abidiff see genuine ELF.
namespace abi_test {

// Makes a scratch directory that is removed with the returned object.
inline platform::TemporaryDirectory scratch() {
  auto directory = platform::TemporaryDirectory::create(
      (std::filesystem::temp_directory_path() / "surfscan-abi-XXXXXX").string());
  EXPECT_TRUE(directory.has_value());
  return std::move(*directory);
}

// Writes text to path, creating its parent directories.
inline void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Compiles C source into a shared object at path (parents created).
inline void buildSharedObject(const std::filesystem::path& path, const std::string& source) {
  std::filesystem::create_directories(path.parent_path());
  const std::string sourcePath = path.string() + ".c";
  writeFile(sourcePath, source);
  platform::ProcessRequest request;
  request.argv = {"gcc", "-shared", "-fPIC", "-o", path.string(), sourcePath};
  request.output = platform::OutputMode::Combined;
  const platform::ProcessResult result = platform::runProcess(request);
  ASSERT_TRUE(result.succeeded()) << result.startError << result.output;
  std::filesystem::remove(sourcePath);
}

// Reads a whole file; empty when it is missing.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace abi_test
