#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/deb822.h"

// What one run of "show a:arch a b:arch b ..." says about one of its names.
enum class ShowAnswerKind {
  Found,   // the name's first record
  Absent,  // no record for the name
  Unsure,  // records that name no asked package stand where this name or a neighbour was
           // answered (a name the tool read as a pattern): only a run of its own tells
};

struct ShowAnswer {
  ShowAnswerKind kind = ShowAnswerKind::Absent;
  platform::Deb822Stanza record{};
};

// Splits the standard output of one show run over names into each name's
// answer, in the order of names. The tool prints each argument's records in
// turn, so a record whose Package field names an asked package (plain or with
// an architecture qualifier) at or after the last one answered belongs to it.
// Records that name none of them stand in the place of the names between the
// packages answered around them: when that place holds one unanswered name,
// they are its answer; when it holds several, those are Unsure.
std::vector<ShowAnswer> splitShowOutput(std::string_view output, const std::vector<std::string>& names);
