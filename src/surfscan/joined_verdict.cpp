/*
 * Joins each version's public declarations with the names each library exports and turns every
 * name into verdict lines for the joined report. judgeJoined collects the names declared in either
 * version and builds one Presence per library that exports the name in either version. verdictOf
 * picks the verdict, and libraryText and changedDetail fill in the library column and the detail.
 * isJoinedBreak and formatJoinedLine then read the finished lines.
 */
#include "surfscan/joined_verdict.h"

#include <algorithm>
#include <tuple>

namespace {

// Whether a name is declared and whether one library exports it, each in the old and the new version.
struct Presence {
  bool declaredOld = false;
  bool declaredNew = false;
  bool exportedOld = false;
  bool exportedNew = false;
};

// The verdict of one pair, empty when it gets no line.
std::string verdictOf(const Presence& p, bool prototypeChanged) {
  // Declared only in the new version: a symbol the library already exported in the old one was
  // public in binary before its header showed it.
  if (!p.declaredOld && p.declaredNew) {
    if (p.exportedNew) {
      return p.exportedOld ? "Newly_public" : "Added";
    }
    return "Declared_not_exported";
  }
  // Gone from the headers while the new library still exports it: only source users lose it.
  if (p.declaredOld && !p.declaredNew) {
    return p.exportedNew ? "Source_only_removed" : "Removed";
  }
  // From here on the name is declared in both versions, since every judged name is declared in at
  // least one and the two cases above took the rest.
  if (p.exportedOld && !p.exportedNew) {
    return "Binary_removed";
  }
  if (!p.exportedOld && p.exportedNew) {
    return "Added";
  }
  // Changed only when exports did not move, so an export change outranks a prototype change.
  return prototypeChanged ? "Changed" : "";
}

std::string libraryText(const JoinedLibrary& library) {
  // A library present in one version only, or under one SONAME, shows a single name; for example
  // "libz.so.1" and "" give "libz.so.1".
  if (library.oldSoname.empty() || library.newSoname.empty() || library.oldSoname == library.newSoname) {
    return library.newSoname.empty() ? library.oldSoname : library.newSoname;
  }
  return library.oldSoname + " -> " + library.newSoname;
}

std::string changedDetail(const std::string& name, const std::string& before, const std::string& after,
                          const JoinedLibrary* library) {
  std::string detail = before + " -> " + after + "; ABI: ";
  if (library == nullptr) {
    return detail + "not exported";
  }
  if (!library->typesChecked) {
    return detail + "no debug information";
  }
  return detail + (library->changedTypes.contains(name) ? "type changed" : "type unchanged");
}

}  // namespace

std::vector<JoinedLine> judgeJoined(const PublicDeclarations& oldDeclarations,
                                    const PublicDeclarations& newDeclarations,
                                    const std::vector<JoinedLibrary>& libraries) {
  std::set<std::string> names;
  for (const PublicDeclarations* declarations : {&oldDeclarations, &newDeclarations}) {
    for (const auto& [name, prototype] : *declarations) {
      names.insert(name);
    }
  }
  std::vector<JoinedLine> lines;
  for (const std::string& name : names) {
    const auto before = oldDeclarations.find(name);
    const auto after = newDeclarations.find(name);
    Presence presence{before != oldDeclarations.end(), after != newDeclarations.end(), false, false};
    const bool prototypeChanged = presence.declaredOld && presence.declaredNew && before->second != after->second;
    const std::string& shown = presence.declaredNew ? after->second : before->second;
    const auto judge = [&](const Presence& exported, const JoinedLibrary* library) {
      const std::string verdict = verdictOf(exported, prototypeChanged);
      if (verdict.empty()) {
        return;
      }
      // Dereferencing both iterators holds only for Changed, which needs the name declared in both
      // versions.
      const std::string detail =
          verdict == "Changed" ? changedDetail(name, before->second, after->second, library) : shown;
      const bool sonameChanged = library != nullptr && !library->oldSoname.empty() && !library->newSoname.empty() &&
                                 library->oldSoname != library->newSoname;
      lines.push_back({verdict, name, library == nullptr ? "-" : libraryText(*library), detail, sonameChanged});
    };
    bool anyLibrary = false;
    for (const JoinedLibrary& library : libraries) {
      // Each library gets its own copy, so the declaration flags stay shared while the export
      // flags are that library's.
      Presence exported = presence;
      exported.exportedOld = library.oldSymbols.contains(name);
      exported.exportedNew = library.newSymbols.contains(name);
      if (exported.exportedOld || exported.exportedNew) {
        anyLibrary = true;
        judge(exported, &library);
      }
    }
    // With both export flags false, a name declared only in the new version gives
    // Declared_not_exported and one declared only in the old version gives Removed with library
    // "-".
    if (!anyLibrary) {
      judge(presence, nullptr);
    }
  }
  std::sort(lines.begin(), lines.end(), [](const JoinedLine& a, const JoinedLine& b) {
    return std::tie(a.verdict, a.name, a.library) < std::tie(b.verdict, b.name, b.library);
  });
  return lines;
}

bool isJoinedBreak(const JoinedLine& line) {
  // A Removed line with library "-" or with a SONAME change is no break, because no user linked
  // against that symbol keeps the same SONAME.
  return line.verdict == "Binary_removed" || (line.verdict == "Removed" && line.library != "-" && !line.sonameChanged);
}

std::string formatJoinedLine(const JoinedLine& line) {
  return "[" + line.verdict + "] : " + line.name + " (" + line.library + ") " + line.detail;
}
