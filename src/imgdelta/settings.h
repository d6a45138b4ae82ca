#pragma once

#include <string>
#include <vector>

#include "platform/process_runner.h"

// The start-up settings of imgdelta, read once from the environment by main and
// handed down to whatever needs them.
struct Settings {
  bool asRoot = false;       // IMGDELTA_AS_ROOT is exactly "true"
  std::string aptTool;       // IMGDELTA_APT_TOOL, empty when unset
  bool withDetail = false;   // source names and sizes exist (asRoot or aptTool)
  std::string sudoPassword;  // IMGDELTA_PASSWORD; only ever written to sudo's standard input
  std::string xlsxName;      // the workbook file that IMGDELTA_XLSX_NAME names (see xlsxNameFor)
  bool progress = false;     // progress lines on standard error (KIT_PROGRESS, or a terminal)
  bool showRename = false;   // IMGDELTA_SHOW_RENAME is exactly "true": diff mode adds rename lines
  bool changelog = false;    // IMGDELTA_CHANGELOG is exactly "true": changelog entries of upgraded packages
};

// Returns the workbook file name for a value of IMGDELTA_XLSX_NAME: the default
// "镜像预装包报告.xlsx" when empty, the value itself when longer than five bytes
// and ending in ".xlsx", otherwise the value followed by ".xlsx".
std::string xlsxNameFor(const std::string& value);

// Builds the settings from the values of the variables (nullptr when unset).
Settings makeSettings(const char* asRoot, const char* aptTool, const char* password, const char* xlsxName = nullptr,
                      const char* showRename = nullptr, const char* changelog = nullptr);

// Reads the settings from the process environment (progress from KIT_PROGRESS
// and whether standard error is a terminal).
Settings loadSettings();

// Returns a request to run argv as a child of imgdelta: its environment lacks
// IMGDELTA_PASSWORD, which reaches sudo on its standard input only.
platform::ProcessRequest childRequest(std::vector<std::string> argv);
