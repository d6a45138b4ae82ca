/*
 * Compares two package maps and files each differing package under one of four change kinds, with
 * the three texts each kind shows. isoPkgDiff walks the new map for additions, then the old map
 * for deletions and version changes. It relies on versionChangeKind to choose Upgrade or Downgrade
 * and on sizeChange to turn two size texts into one difference.
 */
#include "imgdelta/pkg_diff.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "platform/version_compare.h"

namespace {

// An optional sign and at least one digit, nothing else.
std::optional<long long> wholeNumber(const std::string& text) {
  // digits is the index just past an optional sign, so a lone sign or empty text gives no number.
  std::size_t digits = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  if (digits == text.size()) {
    return std::nullopt;
  }
  for (std::size_t i = digits; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      return std::nullopt;
    }
  }
  long long value = 0;
  // from_chars takes a leading minus but not a plus, so a plus is skipped; text[0] exists because
  // empty text returned above.
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  // Digits too many for long long fail here with a range error, and the caller then falls back to
  // text.
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

const std::vector<std::string>& changeKinds() {
  static const std::vector<std::string> kinds = {"Add", "Delete", "Downgrade", "Upgrade"};
  return kinds;
}

std::string sizeChange(const std::string& oldSize, const std::string& newSize) {
  auto oldValue = wholeNumber(oldSize);
  auto newValue = wholeNumber(newSize);
  long long difference = 0;
  // When a size is not a whole number or the subtraction overflows, the text form is used instead:
  // old "100" and new "250" give "150", while old "" and new "250" give "250 - ".
  if (oldValue && newValue && !__builtin_sub_overflow(*newValue, *oldValue, &difference)) {
    return std::to_string(difference);
  }
  return newSize + " - " + oldSize;
}

std::string versionChangeKind(const std::string& oldVersion, const std::string& newVersion) {
  if (platform::ver_is_gt(newVersion, oldVersion)) {
    return "Upgrade";
  }
  if (platform::ver_is_gt(oldVersion, newVersion)) {
    return "Downgrade";
  }
  return "";
}

ChangeMap isoPkgDiff(const PkgMap& oldMap, const PkgMap& newMap) {
  ChangeMap changes;
  for (const auto& kind : changeKinds()) {
    // Naming each kind creates it empty, so the result holds all four even when nothing changed.
    changes[kind];
  }
  for (const auto& [name, info] : newMap) {
    if (!oldMap.count(name)) {
      changes["Add"][name] = {info.version, info.source, info.install_size};
    }
  }
  for (const auto& [name, oldInfo] : oldMap) {
    auto found = newMap.find(name);
    if (found == newMap.end()) {
      changes["Delete"][name] = {oldInfo.version, oldInfo.source, "-" + oldInfo.install_size};
      continue;
    }
    const auto& newInfo = found->second;
    // Equal version texts cost nothing (they compare equal both ways).
    if (oldInfo.version == newInfo.version) {
      continue;
    }
    auto kind = versionChangeKind(oldInfo.version, newInfo.version);
    // Differing version texts that compare equal both ways give no kind and no entry.
    if (!kind.empty()) {
      changes[kind][name] = {oldInfo.version + " -> " + newInfo.version, newInfo.source,
                             sizeChange(oldInfo.install_size, newInfo.install_size)};
    }
  }
  return changes;
}
