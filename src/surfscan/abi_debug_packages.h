#pragma once

#include <string>
#include <vector>

// The packages that give abidiff debug information and public headers for
// one check, as the package index lists them.
struct DebugPackages {
  bool found = false;                          // <name>-dbgsym exists at both versions
  std::string oldDebugName;                    // <old name>-dbgsym
  std::string newDebugName;                    // <new name>-dbgsym
  std::vector<std::string> oldHeaderPackages;  // the source's -dev packages at the old version
  std::vector<std::string> newHeaderPackages;  // and at the new one
};

// Looks the debug packages of a check up in the package index that apt is
// configured with (APT_CONFIG included), in this process through libapt-pkg,
// so asking costs no tool run: "<name>-dbgsym" at each version, and, only
// when both exist (headers only narrow what debug information describes), the
// "-dev" packages built from the same source at the same version. Nothing is
// found when the index cannot be opened.
// Reads apt's configuration and the architectures dpkg offers, on the calling
// thread, before a lookup runs in a thread of its own: libapt-pkg asks dpkg in
// a forked child, and a child forked while another thread holds a lock (the
// sanitizers' allocator takes no lock around fork) could wait on it forever.
void prepareDebugPackageLookUp();

DebugPackages lookUpDebugPackages(const std::string& oldName, const std::string& oldVersion, const std::string& newName,
                                  const std::string& newVersion);
