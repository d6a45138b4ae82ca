#include "surfscan/abi_objects.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/process_runner.h"

namespace {

std::string trimBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    return "";
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool nmAccepts(const std::string& path) {
  platform::ProcessRequest request;
  request.argv = {"nm", "-D", path};
  return platform::runProcess(request).succeeded();
}

// Visits path, then (for a real directory) its entries in byte order of their
// names; returns false once a directory cannot be read, which ends the walk.
bool walk(const std::string& tree, const std::string& path, ObjectSet& objects) {
  if (nmAccepts(path)) {
    objects.insert(trimBlanks(path.substr(tree.size())));
  }
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  if (error) {
    return false;
  }
  if (!std::filesystem::is_directory(status)) {
    return true;
  }
  std::vector<std::string> names;
  std::filesystem::directory_iterator it(path, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  if (error) {
    return false;
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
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
