#include "surfscan/abi_objects.h"

#include <string_view>

#include "platform/contained_file.h"
#include "platform/file_util.h"
#include "platform/text.h"

namespace {

// Adds the entry at path to found when it resolves, inside the tree, to a file
// libelf reads; each file is read on its first name only.
void consider(const std::string& tree, const std::string& path, TreeObjects& found) {
  const std::string relative = path.substr(tree.size());
  // A link's target is looked up inside the tree: an absolute one must not
  // reach the files of the machine that runs the check.
  const platform::Result<std::string> resolved = platform::resolveInTree(tree, relative);
  if (!resolved) {
    return;
  }
  if (found.facts.count(*resolved) == 0) {
    platform::Result<ElfFacts> read = readElfFacts(*resolved);
    if (!read) {
      return;
    }
    found.facts.emplace(*resolved, std::move(*read));
  }
  const std::string key = platform::trimBlanks(relative);
  const std::string pairing = pairingKey(key);
  const auto [entry, inserted] = found.objects.try_emplace(pairing, AbiObject{key, *resolved});
  if (!inserted && key == pairing) {
    entry->second = {key, *resolved};
  }
}

// Visits path, then (for a real directory) its entries in byte order of their
// names; returns false once a directory cannot be read, which ends the walk.
bool visit(const std::string& tree, const std::string& path, TreeObjects& found) {
  if (!platform::isRealDirectory(path)) {
    consider(tree, path, found);
    return true;
  }
  const platform::Result<std::vector<std::string>> names = platform::listDirectory(path);
  if (!names) {
    return false;
  }
  for (const std::string& name : *names) {
    if (!visit(tree, path + "/" + name, found)) {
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

TreeObjects findObjects(const std::string& tree) {
  TreeObjects found;
  visit(tree, tree, found);
  return found;
}
