#include "platform/json_decoder.h"

#include "platform/text.h"
#include "platform/utf8.h"

namespace platform {
namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// Reads the four hex digits of a \u escape starting at text[at] (the backslash).
int escapedUnit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
    return -1;
  }
  int value = 0;
  for (std::size_t k = at + 2; k < at + 6; ++k) {
    int digit = hexDigitValue(text[k]);
    if (digit < 0) {
      return -1;
    }
    value = value * 16 + digit;
  }
  return value;
}

// Replaces \u escapes of unpaired surrogates with \ufffd: a lenient decoder
// reads them as the replacement character instead of rejecting the line.
std::string replaceLoneSurrogates(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out.push_back(text[i++]);
      continue;
    }
    int unit = escapedUnit(text, i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      int low = escapedUnit(text, i + 6);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        out.append(text.substr(i, 12));
        i += 12;
      } else {
        out += "\\ufffd";
        i += 6;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out += "\\ufffd";
      i += 6;
    } else {
      out.append(text.substr(i, 2));  // any other escape, kept whole
      i += 2;
    }
  }
  return out;
}

}  // namespace

std::string sanitizeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = utf8SequenceLength(text, i);
    if (length == 0) {
      out.append(replacementCharacter);
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::optional<nlohmann::json> parseJsonLine(std::string_view line) {
  std::string text = replaceLoneSurrogates(sanitizeUtf8(line));
  try {
    nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
      return std::nullopt;
    }
    return value;
  } catch (const std::exception&) {
    // parse() reports syntax errors through is_discarded(); anything else
    // (say, exhausted memory) still must not escape a per-line reader.
    return std::nullopt;
  }
}

const nlohmann::json* findMember(const nlohmann::json& object, std::string_view name) {
  if (!object.is_object()) {
    return nullptr;
  }
  if (auto exact = object.find(name); exact != object.end()) {
    return &*exact;
  }
  // Members are held sorted by name, so among several names that differ only
  // in case the first in byte order wins: deterministic, whatever the input order.
  for (auto member = object.begin(); member != object.end(); ++member) {
    if (equalsIgnoringAsciiCase(member.key(), name)) {
      return &member.value();
    }
  }
  return nullptr;
}

std::optional<std::string> memberString(const nlohmann::json& object, std::string_view name) {
  const nlohmann::json* member = findMember(object, name);
  if (member == nullptr || !member->is_string()) {
    return std::nullopt;
  }
  return member->get<std::string>();
}

std::optional<std::vector<std::string>> memberStringList(const nlohmann::json& object, std::string_view name) {
  const nlohmann::json* member = findMember(object, name);
  if (member == nullptr) {
    return std::nullopt;
  }
  if (member->is_null()) {
    return std::vector<std::string>{};
  }
  if (!member->is_array()) {
    return std::nullopt;
  }
  std::vector<std::string> items;
  items.reserve(member->size());
  for (const nlohmann::json& item : *member) {
    if (!item.is_string()) {
      return std::nullopt;
    }
    items.push_back(item.get<std::string>());
  }
  return items;
}

}  // namespace platform
