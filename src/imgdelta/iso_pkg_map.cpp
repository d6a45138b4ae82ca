#include "imgdelta/iso_pkg_map.h"

#include <cctype>

#include "imgdelta/root_filesystem.h"
#include "imgdelta/source_lookup.h"
#include "platform/text.h"

namespace {

const std::string kHeaderWord = "appId";

bool startsWithDigit(const std::string& word) {
  return !word.empty() && std::isdigit(static_cast<unsigned char>(word[0])) != 0;
}

}  // namespace

void addAppEntries(const std::string& text, PkgMap& map) {
  auto first = text.find(kHeaderWord);
  if (first == std::string::npos) {
    return;
  }
  // Only the first table is read: it ends right after the next header word.
  auto next = text.find(kHeaderWord, first + kHeaderWord.size());
  auto end = next == std::string::npos ? text.size() : next + kHeaderWord.size();
  // An unterminated last piece is not a line.
  auto lines =
      platform::splitLines(std::string_view{text}.substr(first, end - first), platform::LastPiece::DropUnterminated);
  for (const auto& line : lines) {
    auto words = platform::splitWords(line);
    if (words.empty() || words[0] == kHeaderWord) {
      continue;
    }
    // Lines of two words have no third word to test; their second is still a candidate.
    std::string version;
    if (words.size() >= 3 && startsWithDigit(words[2])) {
      version = words[2];
    } else if (words.size() >= 2 && startsWithDigit(words[1])) {
      version = words[1];
    } else {
      continue;
    }
    map[words[0] + ":QZPkg"] = PkgInfo{"", version, ""};
  }
}

void addPackageListEntries(const std::string& text, const std::string& arch, const std::string& tool, PkgMap& map,
                           const platform::ProgressLines& progress) {
  auto words = platform::splitWords(text);
  // One tool run for the whole list instead of one per package.
  std::vector<std::string> names;
  for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
    names.push_back(words[i].substr(0, words[i].find(':')));
  }
  showRecords(tool, names, arch, progress);
  // A last name without a version after it is not a package entry.
  for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
    const auto& nameWord = words[i];
    auto key = nameWord.substr(0, nameWord.find(':'));
    auto found = lookupSource(tool, key, arch);
    map[key] = PkgInfo{found.source, words[i + 1], found.size, found.relations};
  }
}

platform::Result<IsoImage> imageForPkgMap(const std::string& path, const Settings& settings) {
  if (settings.asRoot || settings.aptTool.empty()) {
    return IsoImage{path, ""};
  }
  return readIsoImage(path);
}

platform::Result<PkgMap> isoPkgMap(const IsoImage& image, const Settings& settings) {
  PkgMap map;
  auto apps = readIsoFile(image.path, {"/live/filesystem.qzmanifest", "/live/filesystem.qzpackages"});
  if (!apps) {
    return tl::unexpected(apps.error());
  }
  addAppEntries(*apps, map);
  if (settings.asRoot) {
    addRootFilesystemEntries(image.path, settings.sudoPassword, map);
  } else {
    auto text = readIsoFile(image.path, {"/live/filesystem.manifest", "/live/filesystem.packages"});
    if (!text) {
      return tl::unexpected(text.error());
    }
    addPackageListEntries(*text, image.arch, settings.aptTool, map, platform::ProgressLines(settings.progress));
  }
  return map;
}
