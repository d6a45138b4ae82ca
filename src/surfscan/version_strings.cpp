/*
 * Cuts strings at a separator. Each helper returns its input unchanged when the separator is
 * absent.
 */
#include "surfscan/version_strings.h"

#include "platform/text.h"

std::string splitStrBefore(const std::string& text, const std::string& sep) {
  const std::size_t at = text.find(sep);
  if (at == std::string::npos) {
    return text;
  }
  return platform::trimBlanks(text.substr(0, at));
}

std::string secondField(const std::string& text, const std::string& sep) {
  const std::size_t at = text.find(sep);
  if (at == std::string::npos) {
    return text;
  }
  const std::size_t start = at + sep.size();
  const std::size_t next = text.find(sep, start);
  // For "1:2.30-1" and ":", the separator is at 1 and start is 2; with no second ':' the rest,
  // "2.30-1", is taken. For "a:b:c" only "b" is taken.
  return platform::trimBlanks(text.substr(start, next == std::string::npos ? std::string::npos : next - start));
}

std::string splitStrBeforeAll(const std::string& text, const std::string& sep) {
  const std::size_t at = text.rfind(sep);
  if (at == std::string::npos) {
    return text;
  }
  return text.substr(0, at);
}

std::string removeVersionPrefix(const std::string& version) {
  if (version.find(':') == std::string::npos) {
    return version;
  }
  // Only the field after the first ':' and up to any second ':' is kept.
  return secondField(version, ":");
}
