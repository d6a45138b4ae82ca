#include "pkgledger/tool_error.h"

#include <cstdio>

std::string toolErrorText(const platform::ProcessResult& result) {
  if (!result.started) {
    return result.startError;
  }
  if (result.termSignal != 0) {
    return "signal " + std::to_string(result.termSignal);
  }
  return "exit status " + std::to_string(result.exitStatus);
}

std::string quotedText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
        out += escape;
      } else {
        out += c;
      }
    }
  }
  out += '"';
  return out;
}
