#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// The public functions of one version: name -> normalised prototype
// ("int foo(const char*,int)").
using PublicDeclarations = std::map<std::string, std::string>;

// One library of a source in the old version, the new one or both (paired by
// SONAME, a SONAME change included), with the names it exports.
struct JoinedLibrary {
  std::string oldSoname;  // empty when the library is new
  std::string newSoname;  // empty when it is gone
  std::set<std::string> oldSymbols;
  std::set<std::string> newSymbols;
  bool typesChecked = false;           // abidiff compared the pair with debug information
  std::set<std::string> changedTypes;  // the names whose type abidiff reports changed
};

// One judged (name, library) pair of the joined report.
struct JoinedLine {
  std::string verdict;  // Added, Removed, Source_only_removed, Binary_removed, Declared_not_exported,
                        // Newly_public or Changed
  std::string name;
  std::string library;  // the SONAME, "old -> new" when it changed, "-" when no library exports the name
  std::string detail;   // the prototype; for Changed "old -> new" and what abidiff says of the type
  bool sonameChanged = false;
};

// Judges every declared name per library that exports it in either version
// (a name no library exports is judged once, with library "-"): declared and
// exported in each version give the verdict; a name whose declaration and
// symbols did not change gets no line. Sorted by verdict, then name, then library.
std::vector<JoinedLine> judgeJoined(const PublicDeclarations& oldDeclarations,
                                    const PublicDeclarations& newDeclarations,
                                    const std::vector<JoinedLibrary>& libraries);

// Tells whether a line is a break of users built against the old version:
// Binary_removed, or Removed from a library whose SONAME did not change.
bool isJoinedBreak(const JoinedLine& line);

// Writes a line as the joined report holds it: "[Verdict] : name (library) detail".
std::string formatJoinedLine(const JoinedLine& line);
