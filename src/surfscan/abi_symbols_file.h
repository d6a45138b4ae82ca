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

// Returns the symbols control file of a package file, parsed; empty when the
// package has none or dpkg-deb cannot read it.
SymbolsFile readPackageSymbolsFile(const std::string& packageFile);
