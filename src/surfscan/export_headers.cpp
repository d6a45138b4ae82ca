#include "surfscan/export_headers.h"

#include <optional>

#include "surfscan/go_strings.h"

namespace {
std::optional<std::vector<std::string>> g_exportHeaders;
}

void setExportHeaders(std::vector<std::string> headers) { g_exportHeaders = std::move(headers); }

void clearExportHeaders() { g_exportHeaders.reset(); }

bool isExportApiHeadersPath(const std::string& path) {
  if (!g_exportHeaders) {
    return false;
  }
  for (const std::string& entry : *g_exportHeaders) {
    const std::string trimmed = trimSpace(entry);
    if (trimmed == "." || path.starts_with(trimmed)) {
      return true;
    }
  }
  return false;
}
