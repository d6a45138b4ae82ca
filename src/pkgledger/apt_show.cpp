#include "pkgledger/apt_show.h"

#include <future>
#include <map>
#include <mutex>
#include <utility>

#include "pkgledger/data_split.h"
#include "platform/deb822.h"
#include "platform/debian_syntax.h"
#include "platform/go_quote.h"
#include "platform/logger.h"
#include "platform/process_runner.h"
#include "platform/text.h"

namespace {

platform::Result<std::string> runShow(const std::string& name, bool source) {
  // Names come from list files and from tool output; only a valid name may
  // become an argument, so "-x" or "a b" can never read as an option or two.
  if (!platform::isDebianPackageName(name, true)) {
    return platform::fail("not a valid package name: " + platform::goQuote(name));
  }
  platform::ProcessRequest request;
  request.argv = {"apt-cache", source ? "showsrc" : "show", name};
  request.output = platform::OutputMode::Combined;
  const platform::ProcessResult result = platform::runProcess(request);
  if (!result.succeeded()) {
    return platform::fail(result.failureText(), platform::firstErrorLine(result.output));
  }
  // apt-cache showsrc answers an unknown name with a warning and status 0.
  if (source && platform::firstDeb822Stanza(result.output).fieldOr("Package").empty()) {
    return platform::fail("no Package field in the answer", platform::firstErrorLine(result.output));
  }
  return result.output;
}

// A list's packages share binaries and dependencies, so the same question comes
// again and again within a run; each is put to apt-cache once. Parallel jobs
// asking the same question at once wait for the first to finish.
std::mutex g_answersMutex;
std::map<std::pair<std::string, bool>, std::shared_future<platform::Result<std::string>>> g_answers;

platform::Result<std::string> rememberedShow(const std::string& name, bool source) {
  std::promise<platform::Result<std::string>> promise;
  std::shared_future<platform::Result<std::string>> answer;
  {
    const std::lock_guard lock(g_answersMutex);
    auto [entry, isNew] = g_answers.try_emplace({name, source});
    if (!isNew) {
      answer = entry->second;
    } else {
      entry->second = promise.get_future().share();
    }
  }
  if (answer.valid()) {
    return answer.get();
  }
  auto result = runShow(name, source);
  promise.set_value(result);
  return result;
}

std::string askArchitecture() {
  platform::ProcessRequest request;
  request.argv = {"apt-config", "dump", "--no-empty", "--format", "%v%n", "APT::Architecture"};
  request.output = platform::OutputMode::StdoutOnly;
  const platform::ProcessResult result = platform::runProcess(request);
  return result.succeeded() ? std::string(platform::trimCharacters(result.output, " \t\n")) : std::string();
}

}  // namespace

platform::Result<std::string> aptShowOutput(std::string_view name, bool source) {
  return rememberedShow(std::string(firstWord(name)), source);
}

void logAptShowFailure(std::string_view name, const platform::Error& error) {
  platform::logLine("[ERROR] in aptShow [pkgname=" + std::string(firstWord(name)) + "] " + error.message + "\n");
}

std::string aptArchitecture() {
  static const std::string architecture = askArchitecture();
  return architecture;
}
