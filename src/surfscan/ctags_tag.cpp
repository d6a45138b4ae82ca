#include "surfscan/ctags_tag.h"

#include <optional>
#include <string_view>

#include "platform/json_decoder.h"
#include "platform/line_reader.h"
#include "platform/text.h"
#include "platform/utf8.h"

namespace {

// The members a tag is made of, in the order of the bits that mark them seen.
constexpr std::string_view kMemberNames[] = {"name",  "path",      "pattern",   "access", "kind",
                                             "scope", "scopeKind", "signature", "typeref"};

std::string* memberTarget(CTagsStruct& tag, std::size_t member) {
  std::string* const targets[] = {&tag.Name,  &tag.Path,      &tag.Pattern,   &tag.Access, &tag.Kind,
                                  &tag.Scope, &tag.ScopeKind, &tag.Signature, &tag.Typeref};
  return targets[member];
}

// Reads the flat objects of text members that the generator writes, about ten
// times faster than building a JSON document per line. It gives up (false)
// on anything beyond them: a member named in other capitals, a member seen
// twice, a number, a nested value, a surrogate escape, bytes that are not
// UTF-8 or any syntax error. The lenient decoder then reads the line, so both
// ways give the same tag.
class FlatTagReader {
public:
  explicit FlatTagReader(std::string_view line) : m_line(line) {}

  // Decodes into tag, whose texts keep their storage from the line before:
  // a tag file of many thousand lines then costs few allocations.
  bool read(CTagsStruct& tag) {
    for (std::size_t member = 0; member < std::size(kMemberNames); ++member) {
      memberTarget(tag, member)->clear();
    }
    skipBlanks();
    if (!take('{')) {
      return false;
    }
    skipBlanks();
    if (!take('}')) {
      unsigned seen = 0;
      do {
        skipBlanks();
        std::string_view key;
        if (!readKey(key)) {
          return false;
        }
        skipBlanks();
        if (!take(':')) {
          return false;
        }
        skipBlanks();
        std::size_t member = std::size(kMemberNames);
        for (std::size_t k = 0; k < std::size(kMemberNames); ++k) {
          if (platform::equalsIgnoringAsciiCase(kMemberNames[k], key)) {
            // A member named in other capitals is matched only by the lenient decoder.
            if (kMemberNames[k] != key) {
              return false;
            }
            member = k;
          }
        }
        std::string* target = nullptr;
        if (member < std::size(kMemberNames)) {
          if ((seen & (1U << member)) != 0) {
            return false;
          }
          seen |= 1U << member;
          target = memberTarget(tag, member);
        }
        if (!readValue(target)) {
          return false;
        }
        skipBlanks();
      } while (take(','));
      if (!take('}')) {
        return false;
      }
    }
    skipBlanks();
    if (m_at != m_line.size()) {
      return false;
    }
    return true;
  }

private:
  bool take(char c) {
    if (m_at < m_line.size() && m_line[m_at] == c) {
      ++m_at;
      return true;
    }
    return false;
  }

  void skipBlanks() {
    while (m_at < m_line.size() &&
           (m_line[m_at] == ' ' || m_line[m_at] == '\t' || m_line[m_at] == '\r' || m_line[m_at] == '\n')) {
      ++m_at;
    }
  }

  // Reads a key of plain printable ASCII without escapes.
  bool readKey(std::string_view& key) {
    if (!take('"')) {
      return false;
    }
    const std::size_t start = m_at;
    while (m_at < m_line.size() && m_line[m_at] != '"') {
      const unsigned char c = static_cast<unsigned char>(m_line[m_at]);
      if (c < 0x20 || c >= 0x80 || c == '\\') {
        return false;
      }
      ++m_at;
    }
    key = m_line.substr(start, m_at - start);
    return take('"');
  }

  // Reads a string into target (when there is one); true, false and null
  // leave the member empty, as a value of the wrong type does.
  bool readValue(std::string* target) {
    if (m_at < m_line.size() && m_line[m_at] == '"') {
      ++m_at;
      std::string ignored;
      return readString(target != nullptr ? *target : ignored);
    }
    for (const std::string_view literal : {"true", "false", "null"}) {
      if (m_line.substr(m_at, literal.size()) == literal) {
        m_at += literal.size();
        if (target != nullptr) {
          target->clear();
        }
        return true;
      }
    }
    return false;
  }

  bool readString(std::string& out) {
    out.clear();
    while (m_at < m_line.size()) {
      const std::size_t plain = m_at;
      while (m_at < m_line.size() && m_line[m_at] != '"' && m_line[m_at] != '\\' &&
             static_cast<unsigned char>(m_line[m_at]) >= 0x20 && static_cast<unsigned char>(m_line[m_at]) < 0x80) {
        ++m_at;
      }
      out.append(m_line.substr(plain, m_at - plain));
      if (m_at >= m_line.size()) {
        return false;
      }
      const unsigned char c = static_cast<unsigned char>(m_line[m_at]);
      if (c == '"') {
        ++m_at;
        return true;
      }
      if (c < 0x20) {
        return false;
      }
      if (c >= 0x80) {
        const std::size_t length = platform::utf8SequenceLength(m_line, m_at);
        if (length == 0) {
          return false;
        }
        out.append(m_line.substr(m_at, length));
        m_at += length;
        continue;
      }
      if (!readEscape(out)) {
        return false;
      }
    }
    return false;
  }

  bool readEscape(std::string& out) {
    if (m_at + 1 >= m_line.size()) {
      return false;
    }
    const char escaped = m_line[m_at + 1];
    m_at += 2;
    switch (escaped) {
    case '"':
    case '\\':
    case '/':
      out.push_back(escaped);
      return true;
    case 'b':
      out.push_back('\b');
      return true;
    case 'f':
      out.push_back('\f');
      return true;
    case 'n':
      out.push_back('\n');
      return true;
    case 'r':
      out.push_back('\r');
      return true;
    case 't':
      out.push_back('\t');
      return true;
    case 'u':
      break;
    default:
      return false;
    }
    if (m_at + 4 > m_line.size()) {
      return false;
    }
    unsigned code = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const int digit = platform::hexDigitValue(m_line[m_at + k]);
      if (digit < 0) {
        return false;
      }
      code = code * 16 + static_cast<unsigned>(digit);
    }
    if (code >= 0xD800 && code <= 0xDFFF) {
      return false;
    }
    m_at += 4;
    platform::appendUtf8(out, code);
    return true;
  }

  std::string_view m_line;
  std::size_t m_at = 0;
};

CTagsStruct decodeLeniently(const std::string_view line) {
  CTagsStruct tag;
  const std::optional<nlohmann::json> parsed = platform::parseJsonLine(line);
  if (!parsed || !parsed->is_object()) {
    return tag;
  }
  for (std::size_t member = 0; member < std::size(kMemberNames); ++member) {
    if (std::optional<std::string> value = platform::memberString(*parsed, kMemberNames[member])) {
      *memberTarget(tag, member) = std::move(*value);
    }
  }
  return tag;
}

void decodeInto(std::string_view line, CTagsStruct& tag) {
  if (!FlatTagReader(line).read(tag)) {
    tag = decodeLeniently(line);
  }
}

}  // namespace

CTagsStruct decodeCTag(std::string_view line) {
  CTagsStruct tag;
  decodeInto(line, tag);
  return tag;
}

platform::Result<void> readCTags(const std::string& tagFile, const std::function<void(const CTagsStruct&)>& onTag) {
  CTagsStruct tag;
  const platform::Result<std::size_t> lines = platform::forEachLine(tagFile, [&](std::string_view line) {
    decodeInto(line, tag);
    onTag(tag);
  });
  if (!lines) {
    return platform::fail(lines.error().message);
  }
  // The generator writes its pseudo-tag lines into every tag file; a file
  // without a single line is not its work.
  if (*lines == 0) {
    return platform::fail(tagFile + ": no tag lines");
  }
  return {};
}
