/*
 * Checks package names and versions against Debian's character rules byte by byte in plain ASCII,
 * without depending on the locale. Neither function compares versions or limits lengths; they only
 * check which characters appear and where.
 */
#include "platform/debian_syntax.h"

namespace platform {
namespace {

bool isLowerOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool isAlnum(char c) { return isLowerOrDigit(c) || (c >= 'A' && c <= 'Z'); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool isDebianPackageName(std::string_view text, bool allowArchQualifier) {
  std::string_view name = text;
  if (allowArchQualifier) {
    // Only the first colon splits the text, so "libc6:amd64:x" puts "amd64:x" into the arch part,
    // where the second colon fails it.
    if (auto colon = text.find(':'); colon != std::string_view::npos) {
      name = text.substr(0, colon);
      std::string_view arch = text.substr(colon + 1);
      if (arch.empty()) {
        return false;
      }
      for (char c : arch) {
        if (!isLowerOrDigit(c) && c != '-') {
          return false;
        }
      }
    }
  }
  // Upper-case letters are not accepted, so "Foo" fails at its first character.
  if (name.empty() || !isLowerOrDigit(name.front())) {
    return false;
  }
  for (char c : name) {
    if (!isLowerOrDigit(c) && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  return true;
}

bool isDebianVersion(std::string_view text) {
  std::string_view rest = text;
  // An epoch is digits before the first colon; a colon elsewhere belongs to the
  // upstream version, so only a leading all-digit part counts as the epoch.
  if (auto colon = text.find(':'); colon != std::string_view::npos) {
    std::string_view epoch = text.substr(0, colon);
    // An empty part before the colon is not an epoch, so ":1.0" keeps its colon in rest and fails
    // on the first character.
    bool numeric = !epoch.empty();
    for (char c : epoch) {
      numeric = numeric && isDigit(c);
    }
    if (numeric) {
      rest = text.substr(colon + 1);
    }
  }
  if (rest.empty() || !isAlnum(rest.front())) {
    return false;
  }
  for (char c : rest) {
    // For example, "1:2.0-1" splits into epoch 1 and "2.0-1", which passes; "a:b" has no numeric
    // epoch, so it is checked whole and passes with the colon inside it.
    if (!isAlnum(c) && c != '.' && c != '+' && c != '~' && c != '-' && c != ':') {
      return false;
    }
  }
  return true;
}

}  // namespace platform
