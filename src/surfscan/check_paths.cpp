/*
 * Builds the texts and paths a check uses from a package's name and version: the label shown for a
 * check, the version a source is fetched with, and the source tree and descriptor paths derived
 * from it.
 */
#include "surfscan/check_paths.h"

#include "surfscan/version_strings.h"

std::string checkLabel(const std::string& name, const std::string& oldVersion, const std::string& newVersion) {
  return name + " " + oldVersion + " --> " + newVersion;
}

std::string checkLabel(const std::string& oldName, const std::string& oldVersion, const std::string& newName,
                       const std::string& newVersion) {
  // Equal names give the short label, "foo 1.0 --> 2.0".
  if (oldName == newName) {
    return checkLabel(oldName, oldVersion, newVersion);
  }
  return oldName + " " + oldVersion + " --> " + newName + " " + newVersion;
}

std::string fetchVersion(const std::string& version) {
  const std::size_t size = version.size();
  // "3.2+b1" gives "3.2". "3.2+b12" stays as it is, because its third-last character is "b", not
  // "+".
  if (size >= 3 && version[size - 3] == '+' && version[size - 2] == 'b' && version[size - 1] >= '0' &&
      version[size - 1] <= '9') {
    return version.substr(0, size - 3);
  }
  return version;
}

// Named from the fetch version, so a binNMU without a revision (3.2+b1) finds
// the tree the fetch unpacked (baz-3.2).
std::string upstreamVersion(const std::string& version) {
  return splitStrBeforeAll(removeVersionPrefix(fetchVersion(version)), "-");
}

std::string sourceTreePath(const std::string& directory, const std::string& name, const std::string& version) {
  // "foo" at "1.4-3+b1" gives directory/foo-1.4.
  return directory + "/" + name + "-" + upstreamVersion(version);
}

std::string descriptorPath(const std::string& directory, const std::string& name, const std::string& version) {
  // "foo" at "2:1.4-3+b1" gives directory/foo_1.4-3.dsc.
  return directory + "/" + name + "_" + removeVersionPrefix(fetchVersion(version)) + ".dsc";
}
