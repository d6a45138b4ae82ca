#include "surfscan/package_tool.h"

namespace {
std::string g_packageTool = "apt";
}

const std::string& packageTool() { return g_packageTool; }

void setPackageTool(const std::string& name) { g_packageTool = name.empty() ? "apt" : name; }
