/*
 * Converts between HeaderApi records and one-line JSON text, and appends or reads whole API
 * documents on disk. Encoding writes each file's path, functions and records in a fixed order.
 * Decoding is lenient: readString and the two element decoders turn a missing or mistyped member
 * into an empty value instead of an error. writeJson appends encoded lines to a document, and
 * readApiDocument decodes each of its lines into one HeaderApi through decodeHeaderApi.
 */
#include "surfscan/api_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_util.h"
#include "platform/json_decoder.h"
#include "platform/json_encoder.h"
#include "platform/line_reader.h"
#include "platform/unique_fd.h"
#include "surfscan/console_log.h"

namespace {

using nlohmann::json;

// A member of the wrong type leaves the target untouched, as a lenient decoder does.
void readString(const json& object, std::string_view name, std::string& target) {
  if (const json* member = platform::findMember(object, name); member != nullptr && member->is_string()) {
    target = member->get<std::string>();
  }
}

// A non-object element still yields an all-empty Function, which the caller pushes, so the list
// keeps one entry per array element.
Function decodeFunction(const json& value) {
  Function function;
  if (value.is_object()) {
    readString(value, "Uniquefunname", function.Uniquefunname);
    readString(value, "Funname", function.Funname);
    readString(value, "Returntype", function.Returntype);
    readString(value, "Args", function.Args);
  }
  return function;
}

Record decodeRecord(const json& value) {
  Record record;
  if (!value.is_object()) {
    return record;
  }
  readString(value, "Name", record.Name);
  if (const json* fields = platform::findMember(value, "Fields"); fields != nullptr && fields->is_array()) {
    for (const json& field : *fields) {
      // A non-string field becomes an empty string rather than being dropped, so the field count
      // and tag order of the record are kept.
      record.Fields.push_back(field.is_string() ? field.get<std::string>() : std::string());
    }
  }
  return record;
}

}  // namespace

std::string encodeHeaderApi(const HeaderApi& file) {
  platform::JsonWriter writer;
  writer.beginObject();
  writer.key("Filepath");
  writer.string(file.FilePath);
  writer.key("Functions");
  // An empty list is written as null; the decoder accepts only arrays, so null reads back as an
  // empty list.
  if (file.Functions.empty()) {
    writer.null();
  } else {
    writer.beginArray();
    for (const Function& function : file.Functions) {
      writer.beginObject();
      writer.key("Uniquefunname");
      writer.string(function.Uniquefunname);
      writer.key("Funname");
      writer.string(function.Funname);
      writer.key("Returntype");
      writer.string(function.Returntype);
      writer.key("Args");
      writer.string(function.Args);
      writer.endObject();
    }
    writer.endArray();
  }
  writer.key("Records");
  if (file.Records.empty()) {
    writer.null();
  } else {
    writer.beginArray();
    for (const Record& record : file.Records) {
      writer.beginObject();
      writer.key("Name");
      writer.string(record.Name);
      writer.key("Fields");
      writer.stringArray(record.Fields, false);
      writer.endObject();
    }
    writer.endArray();
  }
  writer.endObject();
  return writer.text();
}

HeaderApi decodeHeaderApi(const std::string& line) {
  HeaderApi info;
  const std::optional<json> parsed = platform::parseJsonLine(line);
  // An unparsable or non-object line gives an empty HeaderApi; readApiDocument still pushes it, so
  // the document keeps one record per line.
  if (!parsed || !parsed->is_object()) {
    return info;
  }
  readString(*parsed, "FilePath", info.FilePath);
  if (const json* functions = platform::findMember(*parsed, "Functions");
      functions != nullptr && functions->is_array()) {
    for (const json& value : *functions) {
      info.Functions.push_back(decodeFunction(value));
    }
  }
  if (const json* records = platform::findMember(*parsed, "Records"); records != nullptr && records->is_array()) {
    for (const json& value : *records) {
      info.Records.push_back(decodeRecord(value));
    }
  }
  return info;
}

platform::Result<void> writeJson(const std::vector<std::string>& lines, const std::string& path) {
  if (lines.empty()) {
    return {};
  }
  // A package may ship its debian directory, or the document itself, as a link:
  // neither may lead the write out of its tree.
  if (const std::size_t slash = path.rfind('/'); slash != std::string::npos) {
    struct stat parent {};
    if (::lstat(path.substr(0, slash).c_str(), &parent) == 0 && S_ISLNK(parent.st_mode)) {
      return platform::fail("open " + path + ": " + path.substr(0, slash) + " is a symbolic link");
    }
  }
  // O_APPEND adds to any existing content, so a caller that wants a fresh document removes the old
  // one first, as doApiGenerate does.
  platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0755));
  if (!fd) {
    return platform::fail("open " + path + ": " + systemReason(errno));
  }
  for (const std::string& line : lines) {
    // A line feed follows a line only when writing that line succeeded; either way, the loop moves
    // on and the function still returns success.
    if (platform::writeToDescriptor(fd.get(), line)) {
      platform::writeToDescriptor(fd.get(), "\n");
    }
  }
  return {};
}

// Not platform::readWholeFile: a line that cannot be read ends the reading with
// the lines read so far, where readWholeFile fails the whole read.
platform::Result<std::string> readForLines(const std::string& path) {
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    return platform::fail("open " + path + ": " + systemReason(errno));
  }
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    // A read interrupted by a signal is retried instead of ending the content early.
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;  // end of file, or a read error: keep what was read
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

platform::Result<std::vector<HeaderApi>> readApiDocument(const std::string& path) {
  // Line by line: a read error ends the reading with the lines read so far.
  std::vector<HeaderApi> files;
  // Each line becomes one pushed record, including empty or undecodable ones; only a failure
  // reported by forEachLine fails the whole read.
  const platform::Result<std::size_t> read = platform::forEachLine(
      path, [&files](std::string_view line) { files.push_back(decodeHeaderApi(std::string(line))); });
  if (!read) {
    return platform::fail(read.error().message);
  }
  return files;
}
