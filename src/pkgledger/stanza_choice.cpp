/*
 * Picks from the package tool's deb822 stanzas the source stanza to fetch and the binary stanza
 * built from a given source version. It also reads which source and version a binary was built
 * from. Stanzas without a Package field, or with an empty Version, are skipped.
 */
#include "pkgledger/stanza_choice.h"

#include "platform/text.h"
#include "platform/version_compare.h"

namespace {

bool isExtraSourceOnly(const platform::Deb822Stanza& stanza) {
  return platform::equalsIgnoringAsciiCase(stanza.firstLine("Extra-Source-Only"), "yes");
}

}  // namespace

// Keeps the newest stanza in two slots, ordinary and Extra-Source-Only. Any ordinary stanza wins
// over every extra-only one, even a newer one. On equal versions the earlier stanza stays, since
// newer needs a result above zero. The result is null when no stanza has a Package field.
const platform::Deb822Stanza* fetchedSourceStanza(const std::vector<platform::Deb822Stanza>& stanzas) {
  const platform::Deb822Stanza* best = nullptr;
  const platform::Deb822Stanza* bestExtra = nullptr;
  const auto newer = [](const platform::Deb822Stanza* candidate, const platform::Deb822Stanza* than) {
    return than == nullptr || platform::compareVersions(std::string(candidate->firstLine("Version")),
                                                        std::string(than->firstLine("Version"))) > 0;
  };
  for (const platform::Deb822Stanza& stanza : stanzas) {
    if (stanza.fieldOr("Package").empty()) {
      continue;
    }
    // slot is a reference to one of the two pointers, so assigning it updates best or bestExtra.
    const platform::Deb822Stanza*& slot = isExtraSourceOnly(stanza) ? bestExtra : best;
    if (newer(&stanza, slot)) {
      slot = &stanza;
    }
  }
  return best != nullptr ? best : bestExtra;
}

// "Source: glibc (2.36-9)" on a binary at Version 2.36-9+b1 gives {glibc, 2.36-9}. Without a
// Source field the result is the binary's own Package and Version. Without parentheses, the
// Version stays the binary's own.
BuiltFrom builtFrom(const platform::Deb822Stanza& binary) {
  // "Source: glibc (2.36-9)": a binNMU or a binary versioned apart from its source.
  const std::string_view source = platform::trimCharacters(binary.firstLine("Source"), " \t");
  const std::string_view name = platform::firstWordOf(source);
  BuiltFrom from{std::string(name.empty() ? binary.firstLine("Package") : name),
                 std::string(binary.firstLine("Version"))};
  const std::size_t open = source.find('(');
  if (open != std::string_view::npos && source.ends_with(')')) {
    from.version = platform::trimCharacters(source.substr(open + 1, source.size() - open - 2), " \t");
  }
  return from;
}

const platform::Deb822Stanza* binaryStanzaOf(const std::vector<platform::Deb822Stanza>& stanzas,
                                             std::string_view sourceName, std::string_view sourceVersion) {
  for (const platform::Deb822Stanza& stanza : stanzas) {
    const BuiltFrom from = builtFrom(stanza);
    // The first match in stanza order is returned.
    if (!stanza.fieldOr("Version").empty() && from.name == sourceName && from.version == sourceVersion) {
      return &stanza;
    }
  }
  return nullptr;
}
