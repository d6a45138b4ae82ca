#pragma once

#include <string>

// The start-up settings of imgdelta, read once from the environment.
struct Settings {
  bool asRoot = false;        // IMGDELTA_AS_ROOT is exactly "true"
  std::string aptTool;        // IMGDELTA_APT_TOOL, empty when unset
  bool withDetail = false;    // source names and sizes exist (asRoot or aptTool)
  std::string sudoPassword;   // IMGDELTA_PASSWORD; only ever written to sudo's standard input
};

// Builds the settings from the values of the three variables (nullptr when unset).
Settings makeSettings(const char* asRoot, const char* aptTool, const char* password);

// Reads the settings from the process environment and makes them current.
void loadSettings();

// Replaces the current settings; for tests and for loadSettings.
void setSettings(const Settings& settings);

// Returns the current settings.
const Settings& settings();
