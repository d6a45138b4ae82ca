#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/deb822.h"

// Returns the source stanza that `apt source` fetches among the stanzas that
// apt-cache showsrc prints: the highest Version (dpkg order) not marked
// "Extra-Source-Only: yes" (kept in the archive only because other packages
// were built with it), the first of equal ones; the highest of all when every
// one is so marked. nullptr when no stanza has a Package field.
[[nodiscard]] const platform::Deb822Stanza* fetchedSourceStanza(const std::vector<platform::Deb822Stanza>& stanzas);

// The source package a binary stanza was built from: Source's first word and
// its version in parentheses, standing in for the binary's own Package and
// Version where Source leaves them out.
struct BuiltFrom {
  std::string name;
  std::string version;
};
[[nodiscard]] BuiltFrom builtFrom(const platform::Deb822Stanza& binary);

// Returns the first of apt-cache show's stanzas that was built from source
// sourceName at sourceVersion, or nullptr.
[[nodiscard]] const platform::Deb822Stanza* binaryStanzaOf(const std::vector<platform::Deb822Stanza>& stanzas,
                                                           std::string_view sourceName, std::string_view sourceVersion);
