#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/result.h"

// The language kind of a scanned file.
enum PolicyType : std::int32_t {
  PolicyCSource = 0,  // .c, .cc, .cpp
  PolicyCHeader = 1,  // .h
  PolicyGo = 2,       // .go
};

// One tag of the tag generator's JSON-lines output.
struct CTagsStruct {
  std::string Name;
  std::string Path;
  std::string Pattern;
  std::string Access;
  std::string Kind;
  std::string Scope;
  std::string ScopeKind;
  std::string Signature;
  std::string Typeref;
};

// Decodes one tag line; members are matched without regard to case, a
// non-string member stays empty and an undecodable line gives an empty tag.
CTagsStruct decodeCTag(std::string_view line);

// Calls onTag with the tag of every line-feed-terminated line of the tag file,
// in file order, reading the file in bounded chunks (a tag file may be larger
// than the memory its tags need). Fails when the file cannot be opened or holds
// no complete line (the generator always writes its pseudo-tags, so such a
// file is nothing it wrote).
[[nodiscard]] platform::Result<void> readCTags(const std::string& tagFile,
                                               const std::function<void(const CTagsStruct&)>& onTag);
