#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The macros that decide a version's preprocessor branches: the host
// compiler's predefined ones and those that the version's installed headers
// define. A name the compiler reserves for itself ("__x", "_X") and does not
// define, or one the installed headers leave off, is undefined on the host;
// any other unknown name is the user's choice (such as
// LZ4_STATIC_LINKING_ONLY), and its branches are kept.
struct HostMacros {
  std::map<std::string, std::string> predefined;  // name -> replacement text
  std::map<std::string, std::string> installed;   // name -> replacement text
  // Names the installed headers leave off: defined only in their false
  // branches, or "/* #undef NAME */" as configure writes it.
  std::set<std::string> undefined;
};

// What one header defines, and what it leaves off (see HostMacros).
struct HeaderMacros {
  std::map<std::string, std::string> defined;
  std::set<std::string> undefined;
};

// Returns the host compiler's predefined macros ("cpp -dM" of an empty C
// input, which needs no header); nothing when the compiler cannot be run.
std::optional<std::map<std::string, std::string>> hostPredefinedMacros();

// Returns the macros that a header text defines outside the branches that
// are false on the host, its include guard left out, and those it leaves off.
HeaderMacros definedMacros(const std::string& text, const HostMacros& macros);

// Returns the header text as the host's compiler would read it, line for
// line: the lines of branches false on the host are blanked (branches whose
// condition is unknown are kept), and a line holding only the name of a
// macro whose replacement declares fields ("void *data; int type;") holds
// that replacement, so that the fields count as the aggregate's own.
std::string hostView(const std::string& text, const HostMacros& macros);

// Rewrites every header (".h", regular, inside the tree) of a fetched source
// tree as its host view, with the macros of the installed headers (document
// paths; every header when none is known) and the host's predefined macros.
void rewriteTreeForHost(const std::string& tree, const std::vector<std::string>& installedHeaders,
                        const std::map<std::string, std::string>& predefined);
