#pragma once

#include <map>
#include <set>
#include <string>

// The symbols of a Debian "symbols" control file, by the SONAME of the
// library each belongs to: "name@version" as the file writes it, tags such as
// "(c++)" or "(optional)" and the quotes of a C++ name removed, minimum
// versions left out.
using SymbolsFile = std::map<std::string, std::set<std::string>>;

// Parses a symbols control file; lines of other kinds (dependency templates,
// "* Field:" lines, comments, "#include") add nothing.
SymbolsFile parseSymbolsFile(const std::string& content);

// Returns the content of the regular file name (or "./name") of a tar archive;
// empty when the archive holds none.
std::string tarMember(const std::string& archive, const std::string& name);

// Returns the symbols control file of a package file, parsed; empty when the
// package has none or dpkg-deb cannot read its control archive.
SymbolsFile readPackageSymbolsFile(const std::string& packageFile);
