#include "surfscan/abi_objects.h"

#include <vector>

#include "platform/file_util.h"
#include "platform/process_runner.h"
#include "platform/text.h"

namespace {

bool nmAccepts(const std::string& path) {
  platform::ProcessRequest request;
  request.argv = {"nm", "-D", path};
  return platform::runProcess(request).succeeded();
}

// Visits path, then (for a real directory) its entries in byte order of their
// names; returns false once a directory cannot be read, which ends the walk.
bool walk(const std::string& tree, const std::string& path, ObjectSet& objects) {
  if (nmAccepts(path)) {
    objects.insert(platform::trimBlanks(path.substr(tree.size())));
  }
  if (!platform::isRealDirectory(path)) {
    return true;
  }
  const platform::Result<std::vector<std::string>> names = platform::listDirectory(path);
  if (!names) {
    return false;
  }
  for (const std::string& name : *names) {
    if (!walk(tree, path + "/" + name, objects)) {
      return false;
    }
  }
  return true;
}

}  // namespace

ObjectSet findNmBinary(const std::string& tree) {
  ObjectSet objects;
  walk(tree, tree, objects);
  return objects;
}
