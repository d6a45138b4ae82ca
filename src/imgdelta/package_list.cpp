#include "imgdelta/package_list.h"

#include "imgdelta/settings.h"
#include "imgdelta/source_lookup.h"
#include "imgdelta/text_words.h"

void addPackageListEntries(const std::string& text, const std::string& arch, PkgMap& map) {
  auto words = splitWords(text);
  // A last name without a version after it is not a package entry.
  for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
    const auto& nameWord = words[i];
    auto key = nameWord.substr(0, nameWord.find(':'));
    auto found = lookupSource(settings().aptTool, key, arch);
    map[key] = PkgInfo{found.source, words[i + 1], found.size};
  }
}
