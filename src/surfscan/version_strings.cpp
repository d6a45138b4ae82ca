#include "surfscan/version_strings.h"

namespace {

// Only the blank counts: tabs and line feeds are kept.
std::string trimBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    return "";
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string splitStrBefore(const std::string& text, const std::string& sep) {
  const std::size_t at = text.find(sep);
  if (at == std::string::npos) {
    return text;
  }
  return trimBlanks(text.substr(0, at));
}

std::string splitStrAfter(const std::string& text, const std::string& sep) {
  const std::size_t at = text.find(sep);
  if (at == std::string::npos) {
    return text;
  }
  const std::size_t start = at + sep.size();
  const std::size_t next = text.find(sep, start);
  return trimBlanks(text.substr(start, next == std::string::npos ? std::string::npos : next - start));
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
  return splitStrAfter(version, ":");
}
