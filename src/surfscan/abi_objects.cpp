#include "surfscan/abi_objects.h"

#include <string_view>
#include <vector>

#include "platform/contained_file.h"
#include "platform/file_util.h"
#include "platform/process_runner.h"
#include "platform/text.h"

namespace {

constexpr std::string_view kElfMagic = "\x7f"
                                       "ELF";
constexpr std::string_view kArchiveMagic = "!<arch>\n";

// The state of one tree's walk.
struct Walk {
  const std::string& tree;
  ObjectSet objects;
  // nm's answer per resolved file: a link and its target are asked about once.
  std::map<std::string, bool> nmAnswers;
};

bool nmAccepts(const std::string& path) {
  platform::ProcessRequest request;
  request.argv = {"nm", "-D", path};
  return platform::runProcess(request).succeeded();
}

// nm costs tens of milliseconds per start, and every file it accepts is an ELF
// object or an archive, so anything else is no object without asking it.
bool startsLikeObject(const std::string& path) {
  const platform::Result<std::string> start = platform::readRegularFileStart(path, kArchiveMagic.size());
  return start && (start->starts_with(kElfMagic) || start->starts_with(kArchiveMagic));
}

bool isObject(Walk& walk, const std::string& resolved) {
  const auto known = walk.nmAnswers.find(resolved);
  if (known != walk.nmAnswers.end()) {
    return known->second;
  }
  const bool accepted = startsLikeObject(resolved) && nmAccepts(resolved);
  walk.nmAnswers.emplace(resolved, accepted);
  return accepted;
}

void consider(Walk& walk, const std::string& path) {
  const std::string relative = path.substr(walk.tree.size());
  // A link's target is looked up inside the tree: an absolute one must not
  // reach the files of the machine that runs the check.
  const platform::Result<std::string> resolved = platform::resolveInTree(walk.tree, relative);
  if (!resolved || !isObject(walk, *resolved)) {
    return;
  }
  const std::string key = platform::trimBlanks(relative);
  const std::string pairing = pairingKey(key);
  const auto [entry, inserted] = walk.objects.try_emplace(pairing, AbiObject{key, *resolved});
  if (!inserted && key == pairing) {
    entry->second = {key, *resolved};
  }
}

// Visits path, then (for a real directory) its entries in byte order of their
// names; returns false once a directory cannot be read, which ends the walk.
bool visit(Walk& walk, const std::string& path) {
  if (!platform::isRealDirectory(path)) {
    consider(walk, path);
    return true;
  }
  const platform::Result<std::vector<std::string>> names = platform::listDirectory(path);
  if (!names) {
    return false;
  }
  for (const std::string& name : *names) {
    if (!visit(walk, path + "/" + name)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string pairingKey(const std::string& key) {
  for (const std::string_view top : {"/lib", "/lib32", "/lib64", "/libx32", "/bin", "/sbin"}) {
    if (key.starts_with(top) && (key.size() == top.size() || key[top.size()] == '/')) {
      return "/usr" + key;
    }
  }
  return key;
}

ObjectSet findNmBinary(const std::string& tree) {
  Walk walk{tree, {}, {}};
  visit(walk, tree);
  return std::move(walk.objects);
}
