/*
 * Reads installed packages and their relation fields out of dpkg status data. addStatusEntries
 * parses the content into stanzas, keeps the installed ones and fills the map using relationsOf.
 * relationFields reads the same three fields from raw lines starting at one record. fieldWord
 * takes a field value's first word from a field line.
 */
#include "imgdelta/dpkg_status.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace {

bool isInstalled(const std::string& status) {
  // Other states, such as "deinstall ok config-files", are left out.
  return status == "install ok installed" || status == "hold ok installed";
}

}  // namespace

PkgRelations relationFields(const std::vector<std::string>& lines, std::size_t first) {
  PkgRelations relations;
  std::string* field = nullptr;
  // Reading stops at the first empty line, the record's end; when first is out of range, every
  // field stays empty.
  for (std::size_t i = first; i < lines.size() && !lines[i].empty(); ++i) {
    const auto& line = lines[i];
    // A line starting with a blank or tab continues the last field. It is appended with its
    // leading blank and no separator when that field is one of the three, and dropped otherwise.
    if (line[0] == ' ' || line[0] == '\t') {
      // A folded field goes on in its continuation lines.
      if (field != nullptr) {
        *field += line;
      }
      continue;
    }
    field = nullptr;
    for (auto [prefix, target] :
         {std::pair{"Provides:", &relations.provides}, std::pair{"Replaces:", &relations.replaces},
          std::pair{"Breaks:", &relations.breaks}}) {
      // The value keeps the blank after the colon: "Breaks: foo" stores " foo".
      if (line.starts_with(prefix)) {
        field = target;
        *field = line.substr(std::string_view{prefix}.size());
      }
    }
  }
  return relations;
}

std::string fieldWord(const std::string& line) {
  // A doubled blank gives an empty second word: "Source:  glibc" returns "".
  auto words = platform::splitAt(line, ' ');
  return words.size() >= 2 ? words[1] : "";
}

PkgRelations relationsOf(const platform::Deb822Stanza& stanza) {
  // Folded lines join with a blank, as one long line would hold them.
  const auto unfolded = [&stanza](std::string_view name) {
    std::string value(stanza.fieldOr(name));
    std::replace(value.begin(), value.end(), '\n', ' ');
    return value;
  };
  return PkgRelations{unfolded("Provides"), unfolded("Replaces"), unfolded("Breaks")};
}

void addStatusEntries(const std::string& content, PkgMap& map) {
  for (const platform::Deb822Stanza& stanza : platform::parseDeb822(content)) {
    const std::string name(platform::firstWordOf(stanza.firstLine("Package")));
    // Records without a Package name are skipped; a later record of the same name overwrites an
    // earlier one.
    if (name.empty() || !isInstalled(std::string(stanza.firstLine("Status")))) {
      continue;
    }
    const std::string source(platform::firstWordOf(stanza.firstLine("Source")));
    map[name] = PkgInfo{source.empty() ? name : source, std::string(platform::firstWordOf(stanza.firstLine("Version"))),
                        std::string(platform::firstWordOf(stanza.firstLine("Installed-Size"))), relationsOf(stanza)};
  }
}
