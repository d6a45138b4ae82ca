// The API mode over source trees, each figure against the old way measured in
// the same run:
//  - export headers: one walk of the tree, indexed by base name, against one
//    `find . -name NAME` per installed header name; both must find the same paths;
//  - the API document: the tag generator batched over the tree against one run
//    per file; both documents must be equal;
//  - a 10 MiB generated header: the tag file streamed against read whole
//    (each in a process of its own, so that each peak is its own); equal documents.
// Without arguments it works on a generated tree of 500 headers; unpacked
// source trees given as arguments (e.g. openssl, glib2.0) are copied and
// measured as well.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "platform/json_decoder.h"
#include "platform/process_runner.h"
#include "platform/temporary_directory.h"
#include "platform/text.h"
#include "surfscan/api_document.h"
#include "surfscan/api_generate.h"
#include "surfscan/api_records.h"
#include "surfscan/export_headers.h"
#include "surfscan/tag_generator.h"

namespace {

namespace fs = std::filesystem;

constexpr int kHeaders = 500;
constexpr std::size_t kLargeHeaderBytes = 10 * 1024 * 1024;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

[[noreturn]] void stop(const std::string& why) {
  std::cerr << why << '\n';
  std::exit(1);
}

// Writes the declarations of one generated module: a macro, a struct, an enum
// and eight prototypes.
void writeModule(std::ostream& out, int i) {
  out << "#define MOD" << i << "_VERSION " << i << "\n"
      << "struct mod" << i << "_state { int level; long count; const char *name; };\n"
      << "enum mod" << i << "_mode { MOD" << i << "_FAST, MOD" << i << "_SAFE };\n";
  for (int f = 0; f < 8; ++f) {
    out << "int mod" << i << "_call" << f << "(struct mod" << i << "_state *state, int arg" << f << ");\n";
  }
}

void writeTree(const fs::path& tree) {
  fs::create_directories(tree / "debian");
  for (int i = 0; i < kHeaders; ++i) {
    const fs::path directory = tree / "include" / ("group" + std::to_string(i % 10));
    fs::create_directories(directory);
    std::ofstream out(directory / ("mod" + std::to_string(i) + ".h"));
    writeModule(out, i);
  }
}

void writeLargeHeaderTree(const fs::path& tree) {
  fs::create_directories(tree / "debian");
  std::ofstream out(tree / "large.h");
  for (int i = 0; out.tellp() < static_cast<std::streamoff>(kLargeHeaderBytes); ++i) {
    writeModule(out, i);
  }
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// --- export headers -------------------------------------------------------

// The names a development package would install: the headers below include/
// when the tree has one, otherwise every header of the tree.
std::vector<std::string> headerNames(const fs::path& tree) {
  const fs::path top = fs::is_directory(tree / "include") ? tree / "include" : tree;
  std::set<std::string> names;
  for (auto entry = fs::recursive_directory_iterator(top); entry != fs::recursive_directory_iterator(); ++entry) {
    if (entry->is_regular_file() && entry->path().extension() == ".h") {
      names.insert(entry->path().filename().string());
    }
  }
  return {names.begin(), names.end()};
}

// The old way: one find over the whole tree per name.
std::set<std::string> findEachName(const fs::path& tree, const std::vector<std::string>& names) {
  std::set<std::string> found;
  for (const std::string& name : names) {
    platform::ProcessRequest request;
    request.argv = {"find", ".", "-name", name};
    request.workingDirectory = tree.string();
    request.output = platform::OutputMode::StdoutOnly;
    for (std::string& path :
         platform::splitLines(platform::runProcess(request).output, platform::LastPiece::DropIfEmpty)) {
      found.insert(std::move(path));
    }
  }
  return found;
}

void benchExportHeaders(const std::string& label, const fs::path& tree) {
  const std::vector<std::string> names = headerNames(tree);
  auto start = Clock::now();
  const std::set<std::string> byFind = findEachName(tree, names);
  const double oldSeconds = secondsSince(start);
  start = Clock::now();
  std::set<std::string> byIndex;
  const TreeNameIndex index(tree.string());
  for (const std::string& name : names) {
    index.findName(name, byIndex);
  }
  const double newSeconds = secondsSince(start);
  if (byFind != byIndex) {
    stop(label + ": the walk and find found different paths");
  }
  std::printf("export headers  %-16s %4zu names, %5zu paths: find per name %7.3f s, one walk %7.4f s, %6.1fx\n",
              label.c_str(), names.size(), byIndex.size(), oldSeconds, newSeconds, oldSeconds / newSeconds);
}

// --- API document ---------------------------------------------------------

double generate(const fs::path& tree, TagRunMode mode, std::string& document) {
  const auto start = Clock::now();
  if (createJson(tree.string(), "debian/api.json", mode) != Verdict::Passed) {
    stop(tree.string() + ": generation failed");
  }
  const double seconds = secondsSince(start);
  document = readAll(tree / "debian/api.json");
  return seconds;
}

// The tag generator alone over the tree's headers, once: the floor of the
// batched generation, and so the ceiling of its ratio.
double generatorAlone(const fs::path& tree) {
  const fs::path before = fs::current_path();
  fs::current_path(tree);
  std::vector<std::string> paths;
  for (const ScanFile& file : getLanguagesHeaderFiles(".", {"."}, PolicyCHeader)) {
    paths.push_back(file.FilePath);
  }
  const std::string tagFile = (tree.parent_path() / "alone.tags").string();
  fs::remove(tagFile);
  const auto start = Clock::now();
  if (!execCtagsBatch(paths, tagFile, {""})) {
    stop(tree.string() + ": the tag generator failed");
  }
  const double seconds = secondsSince(start);
  fs::remove(tagFile);
  fs::current_path(before);
  return seconds;
}

void benchDocument(const std::string& label, const fs::path& tree) {
  fs::create_directories(tree / "debian");
  std::string perFileDocument;
  std::string batchedDocument;
  const double perFile = generate(tree, TagRunMode::PerFile, perFileDocument);
  const double batched = generate(tree, TagRunMode::Batched, batchedDocument);
  const double alone = generatorAlone(tree);
  if (perFileDocument != batchedDocument) {
    stop(label + ": documents differ");
  }
  std::printf(
      "API document    %-16s %9zu bytes: one run per file %6.2f s, batched %6.3f s, %6.1fx "
      "(the generator alone %.3f s, %.1fx)\n",
      label.c_str(), batchedDocument.size(), perFile, batched, perFile / batched, alone, perFile / alone);
}

// --- a large header, in a process of its own per way ------------------------

// The old way's tag decoding: a JSON document built for every line.
CTagsStruct decodeAsBefore(const std::string& line) {
  CTagsStruct tag;
  const std::optional<nlohmann::json> parsed = platform::parseJsonLine(line);
  if (!parsed || !parsed->is_object()) {
    return tag;
  }
  const auto read = [&](std::string_view name, std::string& target) {
    if (std::optional<std::string> value = platform::memberString(*parsed, name)) {
      target = std::move(*value);
    }
  };
  read("name", tag.Name);
  read("path", tag.Path);
  read("pattern", tag.Pattern);
  read("access", tag.Access);
  read("kind", tag.Kind);
  read("scope", tag.Scope);
  read("scopeKind", tag.ScopeKind);
  read("signature", tag.Signature);
  read("typeref", tag.Typeref);
  return tag;
}

// The old way: the whole tag file read, split and decoded, every tag held
// before the document line is built.
void generateWholeTagFile(const fs::path& tree) {
  fs::current_path(tree);
  fs::remove("debian/api.json");
  const std::string tagFile = "../tags";
  fs::remove(tagFile);
  if (!execCtagsBatch({"./large.h"}, tagFile, {""})) {
    stop("the tag generator failed");
  }
  const platform::Result<std::string> content = readForLines(tagFile);
  if (!content) {
    stop(content.error().message);
  }
  std::map<std::string, std::vector<CTagsStruct>> groups;
  for (const std::string& line : platform::splitLines(*content, platform::LastPiece::DropUnterminated)) {
    CTagsStruct tag = decodeAsBefore(line);
    if (!tag.Kind.empty() && tag.Path == "./large.h") {
      groups[tag.Path].push_back(std::move(tag));
    }
  }
  const std::string line = buildHeaderJson("large.h", groups["./large.h"], PolicyCHeader);
  if (!writeJson({line}, "debian/api.json")) {
    stop("the document cannot be written");
  }
}

// Runs one way in this process and prints its wall time and the peaks of this
// process and of its children (the tag generator).
int measureLargeHeader(const fs::path& tree, const std::string& way) {
  const auto start = Clock::now();
  if (way == "whole") {
    generateWholeTagFile(tree);
  } else {
    std::string document;
    generate(tree, TagRunMode::Batched, document);
  }
  const double seconds = secondsSince(start);
  rusage self{};
  rusage children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  std::printf("%.3f %ld %ld\n", seconds, self.ru_maxrss, children.ru_maxrss);
  return 0;
}

struct LargeRun {
  double seconds = 0;
  double selfMiB = 0;
  double generatorMiB = 0;
  std::string document;
};

LargeRun runLargeHeaderWay(const fs::path& tree, const std::string& way) {
  platform::ProcessRequest request;
  request.argv = {"/proc/self/exe", "--large-header", tree.string(), way};
  request.output = platform::OutputMode::StdoutOnly;
  const platform::ProcessResult result = platform::runProcess(request);
  if (!result.succeeded()) {
    stop("the " + way + " way failed: " + result.failureText());
  }
  LargeRun run;
  long selfKiB = 0;
  long generatorKiB = 0;
  std::istringstream(result.output) >> run.seconds >> selfKiB >> generatorKiB;
  run.selfMiB = static_cast<double>(selfKiB) / 1024;
  run.generatorMiB = static_cast<double>(generatorKiB) / 1024;
  run.document = readAll(tree / "debian/api.json");
  return run;
}

void benchLargeHeader(const fs::path& scratch) {
  const fs::path tree = scratch / "large";
  writeLargeHeaderTree(tree);
  const LargeRun whole = runLargeHeaderWay(tree, "whole");
  const LargeRun streamed = runLargeHeaderWay(tree, "streamed");
  if (whole.document != streamed.document) {
    stop("large header: documents differ");
  }
  std::printf("large header    %.1f MiB, document %.1f MiB, generator peak %.0f MiB\n",
              static_cast<double>(fs::file_size(tree / "large.h")) / (1024 * 1024),
              static_cast<double>(streamed.document.size()) / (1024 * 1024), streamed.generatorMiB);
  std::printf(
      "                tag file read whole %6.2f s, %5.0f MiB peak; streamed %6.2f s, %5.0f MiB peak: "
      "%.1fx time, %.1fx memory\n",
      whole.seconds, whole.selfMiB, streamed.seconds, streamed.selfMiB, whole.seconds / streamed.seconds,
      whole.selfMiB / streamed.selfMiB);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--large-header") {
    return measureLargeHeader(argv[2], argv[3]);
  }
  auto directory = platform::TemporaryDirectory::create("/tmp/surfscan_bench_XXXXXX");
  if (!directory) {
    stop(directory.error().message);
  }
  const fs::path scratch = directory->path();
  std::vector<std::pair<std::string, fs::path>> trees;
  writeTree(scratch / "generated");
  trees.emplace_back("generated", scratch / "generated");
  for (int i = 1; i < argc; ++i) {
    const fs::path source = fs::absolute(argv[i]);
    const fs::path copy = scratch / ("tree" + std::to_string(i));
    // A copy: the generation writes debian/api.json into the tree.
    fs::copy(source, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    trees.emplace_back(source.filename().string(), copy);
  }
  for (const auto& [label, tree] : trees) {
    benchExportHeaders(label, tree);
  }
  for (const auto& [label, tree] : trees) {
    benchDocument(label, tree);
  }
  benchLargeHeader(scratch);
  return 0;
}
