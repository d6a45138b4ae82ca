#include "pkgledger/apt_show.h"

#include <future>
#include <map>
#include <mutex>
#include <utility>

#include "pkgledger/field_lines.h"
#include "platform/debian_syntax.h"
#include "platform/go_quote.h"
#include "platform/logger.h"
#include "platform/process_runner.h"

namespace {

bool hasPackageField(std::string_view stanza) {
  bool found = false;
  forEachFieldLine(stanza, [&found](std::string_view key, std::string_view value) {
    found = found || (key == "Package" && !value.empty());
  });
  return found;
}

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
  if (source && !hasPackageField(firstStanza(result.output))) {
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

}  // namespace

platform::Result<std::string> aptShowOutput(std::string_view name, bool source) {
  const std::string word(firstWord(name));
  auto output = rememberedShow(word, source);
  if (!output) {
    platform::logLine("[ERROR] in aptShow [pkgname=" + word + "] " + output.error().message + "\n");
  }
  return output;
}

platform::Result<std::string> aptShow(std::string_view name, bool source) {
  auto output = aptShowOutput(name, source);
  if (!output) {
    return output;
  }
  return std::string(firstStanza(*output));
}
