#include "surfscan/abi_debug_packages.h"

#include <apt-pkg/aptconfiguration.h>
#include <apt-pkg/cachefile.h>
#include <apt-pkg/configuration.h>
#include <apt-pkg/error.h>
#include <apt-pkg/init.h>
#include <apt-pkg/pkgcache.h>
#include <apt-pkg/pkgsystem.h>

#include <memory>
#include <mutex>

namespace {

std::mutex indexGuard;

// libapt-pkg's configuration, read once per process (under indexGuard), with
// the architectures it asks dpkg for. False when apt cannot be set up.
bool aptReady() {
  static const bool ready = [] {
    const bool initialised = pkgInitConfig(*_config) && pkgInitSystem(*_config, _system);
    // Written into the configuration, the list is what every later question
    // gets without asking dpkg again.
    if (initialised && _config->FindVector("APT::Architectures").empty()) {
      for (const std::string& architecture : APT::Configuration::getArchitectures()) {
        _config->Set("APT::Architectures::", architecture);
      }
    }
    return initialised;
  }();
  return ready;
}

// One opened index per process: opening it reads the whole cache file.
pkgCache* packageIndex() {
  static std::unique_ptr<pkgCacheFile> cacheFile;
  static bool tried = false;
  const std::lock_guard<std::mutex> lock(indexGuard);
  if (!tried) {
    tried = true;
    if (aptReady()) {
      cacheFile = std::make_unique<pkgCacheFile>();
      if (cacheFile->GetPkgCache() == nullptr) {
        cacheFile.reset();
      }
    }
    // A machine without a usable index simply has no debug packages to offer.
    _error->Discard();
  }
  return cacheFile ? cacheFile->GetPkgCache() : nullptr;
}

// Returns the version of a package of the native architecture, or an end iterator.
pkgCache::VerIterator findVersion(pkgCache& index, const std::string& name, const std::string& version) {
  const pkgCache::PkgIterator package = index.FindPkg(name);
  if (package.end()) {
    return pkgCache::VerIterator(index);
  }
  for (pkgCache::VerIterator candidate = package.VersionList(); !candidate.end(); ++candidate) {
    if (version == candidate.VerStr()) {
      return candidate;
    }
  }
  return pkgCache::VerIterator(index);
}

// The -dev packages built from source at the library's version.
std::vector<std::string> headerPackages(pkgCache& index, const std::string& source, const std::string& version) {
  std::vector<std::string> names;
  for (pkgCache::GrpIterator group = index.GrpBegin(); !group.end(); ++group) {
    const std::string name = group.Name();
    if (!name.ends_with("-dev")) {
      continue;
    }
    const pkgCache::PkgIterator package = group.FindPreferredPkg();
    if (package.end()) {
      continue;
    }
    for (pkgCache::VerIterator candidate = package.VersionList(); !candidate.end(); ++candidate) {
      if (version == candidate.VerStr() && source == candidate.SourcePkgName()) {
        names.push_back(name);
        break;
      }
    }
  }
  return names;
}

}  // namespace

void prepareDebugPackageLookUp() {
  const std::lock_guard<std::mutex> lock(indexGuard);
  aptReady();
  _error->Discard();
}

DebugPackages lookUpDebugPackages(const std::string& oldName, const std::string& oldVersion, const std::string& newName,
                                  const std::string& newVersion) {
  DebugPackages packages;
  pkgCache* index = packageIndex();
  if (index == nullptr) {
    return packages;
  }
  // An "name:arch" qualifier stays on the library; its debug package is named without it.
  const std::string oldBase = oldName.substr(0, oldName.find(':'));
  const std::string newBase = newName.substr(0, newName.find(':'));
  packages.oldDebugName = oldBase + "-dbgsym";
  packages.newDebugName = newBase + "-dbgsym";
  if (findVersion(*index, packages.oldDebugName, oldVersion).end() ||
      findVersion(*index, packages.newDebugName, newVersion).end()) {
    return packages;
  }
  packages.found = true;
  if (const pkgCache::VerIterator library = findVersion(*index, oldBase, oldVersion); !library.end()) {
    packages.oldHeaderPackages = headerPackages(*index, library.SourcePkgName(), oldVersion);
  }
  if (const pkgCache::VerIterator library = findVersion(*index, newBase, newVersion); !library.end()) {
    packages.newHeaderPackages = headerPackages(*index, library.SourcePkgName(), newVersion);
  }
  return packages;
}
