#include "surfscan/abi_compare.h"

#include <map>
#include <sys/stat.h>

#include "platform/process_runner.h"
#include "surfscan/abi_objects.h"
#include "surfscan/report_file.h"
#include "surfscan/run_status.h"

namespace {

void makeDirectoryWithParents(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0777);
    if (slash == std::string::npos) {
      return;
    }
  }
}

}  // namespace

std::string compareBinary(const std::string& oldObject, const std::string& newObject) {
  platform::ProcessRequest request;
  request.argv = {"/usr/bin/abidiff", oldObject, newObject};
  request.output = platform::OutputMode::Combined;
  const platform::ProcessResult result = platform::runProcess(request);
  if (!result.started) {
    // The report still gets its entry, but the run must not pass as success.
    markRunFailed();
  }
  const std::string output = result.output.empty() ? std::string("there is no changes.\n\n") : result.output;
  return "[Changed_binary] " + oldObject + " --- " + newObject + "\n" + output;
}

void compareAbi(const std::string& reportAbi, const std::string& name, const std::string& oldTree,
                const std::string& newTree) {
  const ObjectSet oldObjects = findNmBinary(oldTree);
  const ObjectSet newObjects = findNmBinary(newTree);

  std::map<std::string, std::string> results;
  for (const std::string& key : oldObjects) {
    results[key] = newObjects.count(key) != 0 ? compareBinary(oldTree + key, newTree + key) : kRemovedBinary;
  }
  for (const std::string& key : newObjects) {
    if (oldObjects.count(key) == 0) {
      results[key] = kAddedBinary;
    }
  }

  const std::string reportDirectory = reportAbi + "/" + name;
  makeDirectoryWithParents(reportDirectory);
  for (const auto& [key, value] : results) {
    if (value == kAddedBinary) {
      writeString(reportDirectory + "/Added.txt", key + "\n");
    } else if (value == kRemovedBinary) {
      writeString(reportDirectory + "/Removed.txt", key + "\n");
    } else {
      writeString(reportDirectory + "/Changed.txt", value);
    }
  }
}
