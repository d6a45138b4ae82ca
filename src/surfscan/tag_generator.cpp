#include "surfscan/tag_generator.h"

#include "platform/process_runner.h"

namespace {

const char* const kCtagsProgram = "/usr/bin/ctags-universal";
// First on every command line: no option file of the scanned tree (.ctags.d)
// or of the user applies, so a package cannot steer its own check and the
// documents do not depend on who runs it.
const char* const kNoOptionFiles = "--options=NONE";

bool runGenerator(std::vector<std::string> argv) {
  platform::ProcessRequest request;
  argv.insert(argv.begin(), kCtagsProgram);
  request.argv = std::move(argv);
  // Its chatter (such as the obsolete-option warning) is of no use to us.
  request.output = platform::OutputMode::Discard;
  return platform::runProcess(request).succeeded();
}

}  // namespace

std::vector<std::string> ctagsOptions(const std::string& tagFile, const std::vector<std::string>& definitions) {
  std::vector<std::string> argv = {
      kNoOptionFiles,
      "-I __THROW",
      "-I __attribute_pure__",
      "-I __nonnull",
      "-I __attribute__",
      "--file-scope=yes",
      "--languages=c,c++",
      "--links=yes",
      "--c-kinds=+p",
      "--fields=+iaS",
      "--extras=+q",
      "--output-format=json",
      "-R",
  };
  for (const std::string& definition : definitions) {
    argv.push_back("-D");
    argv.push_back("'" + definition + "'");
  }
  argv.push_back("-f " + tagFile);
  return argv;
}

std::vector<std::string> goCtagsOptions(const std::string& tagFile) {
  return {
      kNoOptionFiles,     "-I __THROW",        "-I __attribute_pure__", "-I __nonnull", "-I __attribute__",
      "--file-scope=yes", "--langmap=Go:+.go", "--languages=Go",        "--links=yes",  "--Go-kinds=+p",
      "--fields=+iaS",    "--extras=+q",       "--output-format=json",  "-R",           "-f " + tagFile,
  };
}

bool execCtags(const std::string& filePath, const std::string& tagFile, const std::vector<std::string>& definitions) {
  std::vector<std::string> argv = ctagsOptions(tagFile, definitions);
  argv.push_back(filePath);
  return runGenerator(std::move(argv));
}

bool execGoCtags(const std::string& filePath, const std::string& tagFile) {
  std::vector<std::string> argv = goCtagsOptions(tagFile);
  argv.push_back(filePath);
  return runGenerator(std::move(argv));
}

bool execCtagsBatch(const std::vector<std::string>& filePaths, const std::string& tagFile,
                    const std::vector<std::string>& definitions) {
  std::vector<std::string> argv = ctagsOptions(tagFile, definitions);
  argv.insert(argv.end(), filePaths.begin(), filePaths.end());
  return runGenerator(std::move(argv));
}
