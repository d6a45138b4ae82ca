#include "surfscan/abi_objects.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include "platform/contained_file.h"
#include "platform/file_util.h"
#include "platform/process_runner.h"
#include "platform/text.h"

namespace {

constexpr std::string_view kElfMagic =
    "\x7f"
    "ELF";
constexpr std::string_view kArchiveMagic = "!<arch>\n";

// nm's exit status counts the files it could not read, modulo 256: a run over
// 256 bad files would exit 0. Smaller batches keep any failure visible.
constexpr std::size_t kNmBatch = 128;

// An entry that may be an object: its key and the file nm is to read.
struct Candidate {
  std::string key;
  std::string path;
};

// nm costs tens of milliseconds per start, and every file it accepts is an ELF
// object or an archive, so anything else is no object without asking it.
bool startsLikeObject(const std::string& path) {
  const platform::Result<std::string> start = platform::readRegularFileStart(path, kArchiveMagic.size());
  return start && (start->starts_with(kElfMagic) || start->starts_with(kArchiveMagic));
}

void consider(const std::string& tree, const std::string& path, std::vector<Candidate>& candidates) {
  const std::string relative = path.substr(tree.size());
  // A link's target is looked up inside the tree: an absolute one must not
  // reach the files of the machine that runs the check.
  const platform::Result<std::string> resolved = platform::resolveInTree(tree, relative);
  if (resolved && startsLikeObject(*resolved)) {
    candidates.push_back({platform::trimBlanks(relative), *resolved});
  }
}

// Visits path, then (for a real directory) its entries in byte order of their
// names; returns false once a directory cannot be read, which ends the walk.
bool visit(const std::string& tree, const std::string& path, std::vector<Candidate>& candidates) {
  if (!platform::isRealDirectory(path)) {
    consider(tree, path, candidates);
    return true;
  }
  const platform::Result<std::vector<std::string>> names = platform::listDirectory(path);
  if (!names) {
    return false;
  }
  for (const std::string& name : *names) {
    if (!visit(tree, path + "/" + name, candidates)) {
      return false;
    }
  }
  return true;
}

// Adds to accepted the files of [first, last) for which "nm -D" alone would
// exit 0. One run answers for a whole batch when it exits 0, as nm reads each
// file on its own; a batch it rejects is asked about again in halves.
void askNm(std::vector<std::string>::const_iterator first, std::vector<std::string>::const_iterator last,
           std::set<std::string>& accepted) {
  platform::ProcessRequest request;
  request.argv = {"nm", "-D"};
  request.argv.insert(request.argv.end(), first, last);
  if (platform::runProcess(request).succeeded()) {
    accepted.insert(first, last);
    return;
  }
  if (last - first > 1) {
    const auto middle = first + (last - first) / 2;
    askNm(first, middle, accepted);
    askNm(middle, last, accepted);
  }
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
  std::vector<Candidate> candidates;
  visit(tree, tree, candidates);

  // A link and its target are one file to nm.
  std::vector<std::string> files;
  std::set<std::string> seen;
  for (const Candidate& candidate : candidates) {
    if (seen.insert(candidate.path).second) {
      files.push_back(candidate.path);
    }
  }
  std::set<std::string> accepted;
  for (std::size_t start = 0; start < files.size(); start += kNmBatch) {
    const auto first = files.cbegin() + static_cast<std::ptrdiff_t>(start);
    askNm(first, first + static_cast<std::ptrdiff_t>(std::min(kNmBatch, files.size() - start)), accepted);
  }

  ObjectSet objects;
  for (const Candidate& candidate : candidates) {
    if (accepted.count(candidate.path) == 0) {
      continue;
    }
    const std::string pairing = pairingKey(candidate.key);
    const auto [entry, inserted] = objects.try_emplace(pairing, AbiObject{candidate.key, candidate.path});
    if (!inserted && candidate.key == pairing) {
      entry->second = {candidate.key, candidate.path};
    }
  }
  return objects;
}
