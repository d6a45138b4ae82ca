#include "surfscan/tag_generator.h"

#include "platform/process_runner.h"

namespace {

const char* const kCtagsProgram = "/usr/bin/ctags-universal";
// First on every command line: no option file of the scanned tree (.ctags.d)
// or of the user applies, so a package cannot steer its own check and the
// documents do not depend on who runs it.
const char* const kNoOptionFiles = "--options=NONE";

// The arguments for C and C++ files, up to and including "-f <tagFile>"; the
// files to scan follow them.
std::vector<std::string> ctagsOptions(const std::string& tagFile) {
  return {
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
      "-f " + tagFile,
  };
}

}  // namespace

bool execCtags(const std::string& directory, const std::vector<std::string>& files, const std::string& tagFile) {
  platform::ProcessRequest request;
  request.argv = ctagsOptions(tagFile);
  request.argv.insert(request.argv.begin(), kCtagsProgram);
  request.argv.insert(request.argv.end(), files.begin(), files.end());
  request.workingDirectory = directory;
  // Its chatter (such as the obsolete-option warning) is of no use to us.
  request.output = platform::OutputMode::Discard;
  return platform::runProcess(request).succeeded();
}
