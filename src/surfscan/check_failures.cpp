/*
 * Records failed checks as JSON lines in report/checkFailures.txt and reads such lines back. A
 * single key-to-member table serves both the writer and the parser, so the two always agree on the
 * keys. The other helpers build the reason texts: one from failed fetches and one from the last
 * logger line.
 */
#include "surfscan/check_failures.h"

#include <utility>

#include "platform/json_decoder.h"
#include "platform/json_encoder.h"
#include "platform/logger.h"
#include "platform/text.h"
#include "surfscan/package_tool.h"
#include "surfscan/workspace.h"

namespace {

const char* const kFailureFile = "checkFailures.txt";

// A reason is a cell's text: its first line, at most this many bytes.
constexpr std::size_t kMostReasonBytes = 400;

// Keeps the first line only. A line over 400 bytes is cut and ends with "…": if byte 400 is the
// middle of a 3-byte character that starts at byte 399, the cut backs off to 399.
std::string firstLineOf(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (line.size() > kMostReasonBytes) {
    std::size_t cut = kMostReasonBytes;
    // Never split a UTF-8 sequence: back off over continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0U) == 0x80U) {
      --cut;
    }
    line = line.substr(0, cut) + "…";
  }
  return line;
}

// The record's keys and the fields they hold, for the writer and the reader alike.
constexpr std::pair<const char*, std::string CheckFailure::*> kFields[] = {
    {"Mode", &CheckFailure::mode},
    {"Package", &CheckFailure::name},
    {"OldVersion", &CheckFailure::oldVersion},
    {"NewVersion", &CheckFailure::newVersion},
    {"Step", &CheckFailure::step},
    {"Reason", &CheckFailure::reason},
};

}  // namespace

void recordCheckFailure(const CheckFailure& failure) {
  platform::JsonWriter json;
  json.beginObject();
  for (const auto& [key, field] : kFields) {
    json.key(key);
    // Only the reason is shortened; every other field is written in full.
    json.string(field == &CheckFailure::reason ? firstLineOf(failure.*field) : failure.*field);
  }
  json.endObject();
  writeString(workSpaceDir("report") + "/" + kFailureFile, json.text() + "\n");
}

std::vector<CheckFailure> parseCheckFailures(const std::string& content) {
  std::vector<CheckFailure> failures;
  // An empty piece after the final line feed is dropped, so a file that ends with a newline adds
  // no empty line.
  for (const std::string& line : platform::splitLines(content, platform::LastPiece::DropIfEmpty)) {
    const std::optional<nlohmann::json> record = platform::parseJsonLine(line);
    if (!record || !record->is_object()) {
      continue;
    }
    CheckFailure failure;
    bool complete = true;
    // Every key must hold a string. A record that lacks any key is dropped whole, although the
    // loop still fills in the remaining fields.
    for (const auto& [key, field] : kFields) {
      const std::optional<std::string> text = platform::memberString(*record, key);
      complete = complete && text.has_value();
      failure.*field = text.value_or("");
    }
    if (complete) {
      failures.push_back(std::move(failure));
    }
  }
  return failures;
}

// Gives the old fetch's message before the new one's. When both fetches succeeded the join is
// empty and the result is "".
std::string fetchFailureReason(const platform::Result<void>& oldFetch, const platform::Result<void>& newFetch) {
  std::vector<std::string> reasons;
  for (const platform::Result<void>* fetch : {&oldFetch, &newFetch}) {
    if (!*fetch) {
      reasons.push_back(fetchFailureText(fetch->error()));
    }
  }
  return platform::join(reasons, "; ");
}

std::string lastLoggedMessage(const std::string& loggedLines, const std::string& fallback) {
  const std::vector<std::string> lines = platform::splitLines(loggedLines, platform::LastPiece::DropIfEmpty);
  if (lines.empty()) {
    return fallback;
  }
  // "YYYY/MM/DD HH:MM:SS " leads every logger line.
  const std::size_t stamp = platform::formatLogLine("").size() - 1;
  const std::string& last = lines.back();
  return last.size() > stamp ? last.substr(stamp) : fallback;
}
