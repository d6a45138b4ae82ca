#pragma once

#include <functional>
#include <string>
#include <vector>

#include "surfscan/abi_check.h"
#include "surfscan/api_document.h"
#include "surfscan/export_headers.h"
#include "surfscan/joined_verdict.h"
#include "surfscan/run_outcome.h"

// Checks one source package's API and the ABI of its library packages between
// two source versions and joins them: runs the API check as the API mode does,
// fetches the source's library packages (section libs or oldlibs, or named as
// shared library packages are) at the binary versions built from each source
// version, with their -dbgsym packages when the index has all of them, unpacks
// each version's packages into one tree, compares them as the ABI mode does
// (reports under report/abi/<name>/) and appends the joined verdicts to
// report/joined/<name>.txt. A joined break adds "[Warning]  Joined break:
// <label> (<n> breaks)". Failed when the API or the ABI part fails; a stop of
// either stops the run.
[[nodiscard]] Outcome<Verdict> checkSourceJoined(const std::string& tool, const std::string& name,
                                                 const std::string& oldVersion, const std::string& newVersion,
                                                 const AbiCheckOptions& options);

// Tells whether the function name of the header at path is declared static.
using StaticTest = std::function<bool(const std::string& path, const std::string& name)>;

// Returns the public functions that a version's document declares in its
// export headers, by name with the normalised prototype (the first of a name
// wins); static functions (by isStatic), which no library exports, and C++
// members are left out.
PublicDeclarations publicDeclarations(const std::vector<HeaderApi>& files, const std::vector<std::string>& headers,
                                      const std::set<std::string>& macros, const StaticTest& isStatic);

// Returns the tokens of a header's text (see tokenise) without its
// preprocessor directive lines.
std::vector<std::string> headerTokens(const std::string& text);

// Returns the variables that file-scope extern declarations of a header's
// tokens declare (outside any block but extern "C" ones; one declarator, no
// initialiser, no function pointer), by name with the declaration text
// without "extern" ("const int foo_revision").
PublicDeclarations externVariables(const std::vector<std::string>& tokens);

// Turns compared libraries into what the joined judgement reads: each
// library's symbol names without version nodes (private nodes left out), and
// the names whose type abidiff reports changed when it had debug information.
std::vector<JoinedLibrary> joinedLibraries(const std::vector<ComparedLibrary>& libraries);
