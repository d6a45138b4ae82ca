#include "imgdelta/settings.h"

#include <cstdlib>
#include <cstring>

namespace {
Settings g_settings;
}

Settings makeSettings(const char* asRoot, const char* aptTool, const char* password) {
  Settings result;
  result.asRoot = asRoot != nullptr && std::strcmp(asRoot, "true") == 0;
  result.aptTool = aptTool != nullptr ? aptTool : "";
  result.withDetail = result.asRoot || !result.aptTool.empty();
  result.sudoPassword = password != nullptr ? password : "";
  return result;
}

void loadSettings() {
  setSettings(makeSettings(std::getenv("IMGDELTA_AS_ROOT"), std::getenv("IMGDELTA_APT_TOOL"),
                           std::getenv("IMGDELTA_PASSWORD")));
}

void setSettings(const Settings& settings) { g_settings = settings; }

const Settings& settings() { return g_settings; }
