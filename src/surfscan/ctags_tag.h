#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
CTagsStruct decodeCTag(const std::string& line);

// Reads every line-feed-terminated line of the tag file as one tag. Fails when
// the file cannot be opened or holds no complete line (the generator always
// writes its pseudo-tags, so such a file is nothing it wrote).
platform::Result<std::vector<CTagsStruct>> readCTagsJson(const std::string& tagFile);
