#include "surfscan/joined_check.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>

#include "platform/contained_file.h"
#include "platform/debian_syntax.h"
#include "platform/file_util.h"
#include "platform/logger.h"
#include "platform/rename_rule.h"
#include "platform/temporary_directory.h"
#include "platform/text.h"
#include "surfscan/abi_compare.h"
#include "surfscan/abi_symbols.h"
#include "surfscan/abi_symbols_file.h"
#include "surfscan/abi_unpack.h"
#include "surfscan/api_check.h"
#include "surfscan/api_prototype.h"
#include "surfscan/check_failures.h"
#include "surfscan/check_paths.h"
#include "surfscan/console_log.h"
#include "surfscan/installed_headers.h"
#include "surfscan/package_tool.h"
#include "surfscan/workspace.h"

namespace {

const char* const kJoinedReports = "report/joined";

// A header larger than this is no header.
constexpr std::size_t kHeaderLimit = 64 * 1024 * 1024;

// The headers of one tree, each read once as tokens, asked what the document
// does not keep: whether a function is declared static (no library exports
// a static function), and the variables declared extern.
class HeaderDeclarations {
public:
  explicit HeaderDeclarations(std::string tree) : m_tree(std::move(tree)) {}

  bool isStatic(const std::string& path, const std::string& name) {
    const std::vector<std::string>& tokens = tokensOf(path);
    std::size_t statement = 0;
    // The statement that first names the function before a "(": from the end
    // of the previous one (";", "{" or "}") to the name.
    for (std::size_t at = 0; at + 1 < tokens.size(); ++at) {
      if (tokens[at] == ";" || tokens[at] == "{" || tokens[at] == "}") {
        statement = at + 1;
      } else if (tokens[at] == name && tokens[at + 1] == "(") {
        const auto end = tokens.begin() + static_cast<std::ptrdiff_t>(at);
        return std::find(tokens.begin() + static_cast<std::ptrdiff_t>(statement), end, "static") != end;
      }
    }
    return false;
  }

  PublicDeclarations variables(const std::string& path) { return externVariables(tokensOf(path)); }

private:
  const std::vector<std::string>& tokensOf(const std::string& path) {
    auto [entry, inserted] = m_headers.try_emplace(path);
    if (inserted) {
      entry->second = headerTokens(platform::readRegularFileInTree(m_tree, path, kHeaderLimit).value_or(std::string()));
    }
    return entry->second;
  }

  std::string m_tree;
  std::map<std::string, std::vector<std::string>> m_headers;  // tokens by path
};

bool isIdentifier(const std::string& text) {
  const auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
  return !text.empty() && std::isdigit(static_cast<unsigned char>(text.front())) == 0 &&
         std::all_of(text.begin(), text.end(), wordChar);
}

// A macro applied to one name, as a function pointer member's `int GIT_CALLBACK(free)(...)`
// reads to the tag generator: no function of that name is declared.
bool isMacroOverOneName(const Function& function, const std::set<std::string>& macros) {
  const std::string parameters = platform::trimBlanks(function.Args);
  return macros.contains(function.Funname) && isIdentifier(parameters) && parameters != "void";
}

// The variable an extern declaration's tokens (without the ";") declare:
// its name and its declaration text; nothing for anything else.
std::optional<std::pair<std::string, std::string>> externVariable(const std::vector<std::string>& statement) {
  static const std::set<std::string> kNotVariables = {"(", "=", ",", "typedef"};
  if (std::find(statement.begin(), statement.end(), "extern") == statement.end()) {
    return std::nullopt;
  }
  const auto bracket = std::find(statement.begin(), statement.end(), "[");
  if (bracket == statement.begin() ||
      std::any_of(statement.begin(), bracket, [](const std::string& token) { return kNotVariables.contains(token); })) {
    return std::nullopt;
  }
  const std::string& name = *(bracket - 1);
  if (!isIdentifier(name) || bracket - statement.begin() < 3) {
    return std::nullopt;
  }
  std::vector<std::string> declaration;
  std::copy_if(statement.begin(), statement.end(), std::back_inserter(declaration),
               [](const std::string& token) { return token != "extern"; });
  return std::make_pair(name, platform::join(declaration, " "));
}

std::string prototypeText(const std::string& name, const Prototype& prototype) {
  const std::string head = prototype.returnType.empty() ? name : prototype.returnType + " " + name;
  return head + "(" + parameterText(prototype) + ")" + prototype.qualifiers;
}

// One version's library packages: what to fetch, and their debug packages when the index has all of them.
struct LibraryPackages {
  std::vector<PackageVersion> packages;
  std::vector<PackageVersion> debugPackages;
};

bool hasVersion(const std::vector<platform::Deb822Stanza>& stanzas, const std::string& version) {
  return std::any_of(stanzas.begin(), stanzas.end(),
                     [&](const platform::Deb822Stanza& stanza) { return stanza.fieldOr("Version") == version; });
}

LibraryPackages findLibraryPackages(const std::string& directory, const std::string& name, const std::string& version) {
  LibraryPackages found;
  const platform::Result<std::string> descriptor = readForLines(descriptorPath(directory, name, version));
  if (!descriptor) {
    return found;
  }
  bool allDebug = true;
  for (const BuiltBinary& binary : builtBinaries(*descriptor, name, version, [](const std::string&) { return true; })) {
    const std::string& word = binary.name;
    const std::string& binaryVersion = binary.version;
    std::string section;
    for (const platform::Deb822Stanza& stanza : binary.stanzas) {
      if (stanza.fieldOr("Version") == binaryVersion) {
        section = std::string(stanza.fieldOr("Section"));
        section = section.substr(section.find('/') + 1);
        break;
      }
    }
    if (section != "libs" && section != "oldlibs" && !platform::isLibraryPackageName(word)) {
      continue;
    }
    // The headers are the source version's; symbols of a rebuilt binary stand for it, which the log says.
    if (binaryVersion != version) {
      platform::logLine(word + " " + binaryVersion + " stands for " + name + " " + version + " in the joined check");
    }
    found.packages.push_back({word, binaryVersion});
    const std::string debugName = word + "-dbgsym";
    if (allDebug && hasVersion(showPackage(debugName), binaryVersion)) {
      found.debugPackages.push_back({debugName, binaryVersion});
    } else {
      allDebug = false;
    }
  }
  if (!allDebug) {
    found.debugPackages.clear();
  }
  return found;
}

// Unpacks the fetched packages into one fresh tree; an error naming the package that could not be unpacked.
platform::Result<void> unpackInto(const std::string& directory, const std::vector<PackageVersion>& packages,
                                  const std::string& tree) {
  platform::removeTree(tree);
  if (platform::Result<void> made = platform::makeDirectories(tree); !made) {
    return made;
  }
  for (const PackageVersion& package : packages) {
    const std::string file = findPackageFile(directory, package.name, package.version);
    if (file.empty()) {
      return platform::fail("no package file of " + package.name + " " + package.version);
    }
    if (platform::Result<void> unpacked = cmdDpkgExtract(file, tree); !unpacked) {
      return unpacked;
    }
  }
  return {};
}

// One version's libraries, unpacked, as the comparison reads them.
struct JoinedSide {
  AbiSide abi;
  std::string failure;  // why the version's packages could not be fetched or unpacked
  bool diskFull = false;
};

JoinedSide prepareSide(const std::string& tool, const std::string& directory, const std::string& name,
                       const std::string& version, const std::string& noDebugInfo) {
  JoinedSide side;
  const LibraryPackages libraries = findLibraryPackages(directory, name, version);
  side.abi.tree = unpackedTreePath(directory, name + "-libraries", version);
  side.abi.debug = {noDebugInfo, {}, false};
  platform::Result<void> ready = {};
  if (!libraries.packages.empty()) {
    ready = downloadDebs(tool, directory, libraries.packages);
  }
  if (ready) {
    ready = unpackInto(directory, libraries.packages, side.abi.tree);
  }
  if (!ready) {
    side.failure = ready.error().message + (ready.error().detail.empty() ? "" : ": " + ready.error().detail);
    side.diskFull = ready.error().diskFull;
    return side;
  }
  for (const PackageVersion& package : libraries.packages) {
    for (auto& [soname, symbols] : readPackageSymbolsFile(findPackageFile(directory, package.name, package.version))) {
      side.abi.symbolsFile[soname].merge(symbols);
    }
  }
  // Debug information only when every library has it: a type judged without it would be a guess.
  const std::string debugTree = unpackedTreePath(directory, name + "-debug", version);
  if (!libraries.debugPackages.empty() && downloadDebs(tool, directory, libraries.debugPackages) &&
      unpackInto(directory, libraries.debugPackages, debugTree) &&
      platform::isRealDirectory(debugTree + "/usr/lib/debug")) {
    side.abi.debug = {debugTree + "/usr/lib/debug", {}, true};
  }
  return side;
}

}  // namespace

std::vector<std::string> headerTokens(const std::string& text) {
  // Directive lines (with their continuations) hold no declaration, and
  // without the line ends the tokens could not tell where they stop.
  std::string declarations;
  bool continued = false;
  for (const std::string& line : platform::splitLines(text, platform::LastPiece::Keep)) {
    const bool directive = continued || platform::trimBlanks(line).starts_with('#');
    continued = directive && line.ends_with('\\');
    declarations += directive ? "\n" : line + "\n";
  }
  return tokenise(declarations);
}

PublicDeclarations externVariables(const std::vector<std::string>& tokens) {
  PublicDeclarations variables;
  // Blocks other than extern "C" { ... } hold no file-scope declaration.
  std::vector<bool> blocks;  // per open brace: whether it is an extern "C" block
  std::vector<std::string> statement;
  for (const std::string& token : tokens) {
    if (token == "{") {
      blocks.push_back(statement.size() == 2 && statement[0] == "extern" && statement[1].starts_with('"'));
      statement.clear();
    } else if (token == "}") {
      if (!blocks.empty()) {
        blocks.pop_back();
      }
      statement.clear();
    } else if (token == ";") {
      const bool fileScope = std::all_of(blocks.begin(), blocks.end(), [](bool externC) { return externC; });
      if (fileScope) {
        if (auto variable = externVariable(statement)) {
          variables.try_emplace(variable->first, variable->second);
        }
      }
      statement.clear();
    } else {
      statement.push_back(token);
    }
  }
  return variables;
}

PublicDeclarations publicDeclarations(const std::vector<HeaderApi>& files, const std::vector<std::string>& headers,
                                      const std::set<std::string>& macros, const StaticTest& isStatic) {
  PublicDeclarations declarations;
  for (const HeaderApi& file : files) {
    if (!isExportApiHeadersPath(headers, file.FilePath)) {
      continue;
    }
    for (const Function& function : file.Functions) {
      const std::string& name = function.Funname;
      // A name that is no C identifier is a member or a declaration the tag
      // generator misread, never a symbol a library could export.
      if (!isIdentifier(name) || name.find("__anon") != std::string::npos || isMacroOverOneName(function, macros) ||
          isStatic(file.FilePath, name)) {
        continue;
      }
      declarations.try_emplace(name, prototypeText(name, normalisePrototype(function, macros)));
    }
  }
  return declarations;
}

std::vector<JoinedLibrary> joinedLibraries(const std::vector<ComparedLibrary>& libraries) {
  std::vector<JoinedLibrary> joined;
  const auto names = [](const std::vector<ElfSymbol>& symbols) {
    std::set<std::string> exported;
    for (const ElfSymbol& symbol : symbols) {
      if (!isPrivateSymbol(symbol)) {
        exported.insert(symbol.name);
      }
    }
    return exported;
  };
  // A library of another ABI under the same SONAME (lib32z1's /usr/lib32/libz.so.1
  // beside zlib1g's) is one library to the report: one line per name.
  std::map<std::pair<std::string, std::string>, std::size_t> bySonames;
  for (const ComparedLibrary& library : libraries) {
    std::set<std::string> changedTypes;
    if (library.withDebugInfo) {
      changedTypes = abidiffChangedNames(library.abidiffReport);
    }
    const auto [at, added] = bySonames.try_emplace({library.oldSoname, library.newSoname}, joined.size());
    if (added) {
      joined.push_back({library.oldSoname, library.newSoname, names(library.oldSymbols), names(library.newSymbols),
                        library.withDebugInfo, std::move(changedTypes)});
      continue;
    }
    JoinedLibrary& entry = joined[at->second];
    std::set<std::string> oldNames = names(library.oldSymbols);
    std::set<std::string> newNames = names(library.newSymbols);
    entry.oldSymbols.merge(oldNames);
    entry.newSymbols.merge(newNames);
    entry.typesChecked = entry.typesChecked && library.withDebugInfo;
    entry.changedTypes.merge(changedTypes);
  }
  return joined;
}

Outcome<Verdict> checkSourceJoined(const std::string& tool, const std::string& name, const std::string& oldVersion,
                                   const std::string& newVersion, const AbiCheckOptions& options) {
  ApiDocuments documents;
  const Outcome<Verdict> api = checkSourceApi(tool, name, oldVersion, newVersion, &documents);
  if (!api || !documents.compared) {
    return api;
  }
  const std::string label = checkLabel(name, oldVersion, newVersion);
  platform::Result<platform::TemporaryDirectory> noDebugInfo =
      platform::TemporaryDirectory::create(workSpaceDir("sources") + "/.no-debug-XXXXXX");
  if (!noDebugInfo) {
    return fatalError(noDebugInfo.error().message);
  }
  const JoinedSide oldSide = prepareSide(tool, workSpaceDir("sourceOld"), name, oldVersion, noDebugInfo->path());
  const JoinedSide newSide = prepareSide(tool, workSpaceDir("sourceNew"), name, newVersion, noDebugInfo->path());
  if (oldSide.diskFull || newSide.diskFull) {
    return fullDiskStop("ABI DownloadDeb Fail: " + label);
  }
  if (!oldSide.failure.empty() || !newSide.failure.empty()) {
    Log("ABI DownloadDeb Fail: " + label, kLogWarning);
    writeString(workSpaceDir("report") + "/sourceFail.txt", "ABI DownloadDeb Fail: " + label + "\n");
    recordCheckFailure({"abi", name, oldVersion, newVersion, "DownloadDeb",
                        oldSide.failure.empty() ? newSide.failure : oldSide.failure});
    return Verdict::Failed;
  }
  const AbiComparison compared = compareAbi(workSpaceDir("reportAbi"), name, label, oldSide.abi, newSide.abi);
  const Verdict abi = reportAbiComparison(label, compared, options, false);

  const platform::Result<std::vector<HeaderApi>> oldFiles = readApiDocument(documents.oldDocument);
  const platform::Result<std::vector<HeaderApi>> newFiles = readApiDocument(documents.newDocument);
  // A document that cannot be read back is no empty API: judged as one, every
  // declaration would read as added or removed.
  if (!oldFiles || !newFiles) {
    const std::string why = (oldFiles ? newFiles : oldFiles).error().message;
    Log("Joined check Fail: " + label + ": " + why, kLogWarning);
    recordCheckFailure({"api", name, oldVersion, newVersion, "ReadApiDocument", why});
    return Verdict::Failed;
  }
  const std::vector<HeaderApi>& before = *oldFiles;
  const std::vector<HeaderApi>& after = *newFiles;
  std::set<std::string> macros = macroNames(before);
  macros.merge(macroNames(after));
  // The document sits in its tree as debian/api.json.
  const auto treeOf = [](const std::string& document) {
    return document.substr(0, document.rfind('/', document.rfind('/') - 1));
  };
  HeaderDeclarations oldHeaders(treeOf(documents.oldDocument));
  HeaderDeclarations newHeaders(treeOf(documents.newDocument));
  PublicDeclarations oldDeclarations = publicDeclarations(
      before, documents.exports.oldHeaders, macros,
      [&](const std::string& path, const std::string& function) { return oldHeaders.isStatic(path, function); });
  PublicDeclarations newDeclarations = publicDeclarations(
      after, documents.exports.newHeaders, macros,
      [&](const std::string& path, const std::string& function) { return newHeaders.isStatic(path, function); });
  // The variables of the same export headers: the document keeps none.
  const auto addVariables = [](const std::vector<HeaderApi>& files, const std::vector<std::string>& headers,
                               HeaderDeclarations& declarations, PublicDeclarations& found) {
    for (const HeaderApi& file : files) {
      if (isExportApiHeadersPath(headers, file.FilePath)) {
        found.merge(declarations.variables(file.FilePath));
      }
    }
  };
  addVariables(before, documents.exports.oldHeaders, oldHeaders, oldDeclarations);
  addVariables(after, documents.exports.newHeaders, newHeaders, newDeclarations);
  const std::vector<JoinedLine> lines =
      judgeJoined(oldDeclarations, newDeclarations, joinedLibraries(compared.libraries));

  std::string report = label + "\n";
  std::size_t breaks = 0;
  for (const JoinedLine& line : lines) {
    report += formatJoinedLine(line) + "\n";
    breaks += isJoinedBreak(line) ? 1 : 0;
  }
  if (const platform::Result<void> made = platform::makeDirectories(kJoinedReports); !made) {
    Log(made.error().message, kLogWarning);
  }
  writeString(std::string(kJoinedReports) + "/" + name + ".txt", report);
  if (breaks > 0) {
    Log("Joined break: " + label + " (" + std::to_string(breaks) + " breaks)", kLogWarning);
  }
  return combine(*api, abi);
}
