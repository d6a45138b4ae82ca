#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "surfscan/api_document.h"

// A function's prototype as users of the header see it: the return type and
// the parameter types, without parameter names, spacing, comments, storage
// keywords, attributes or annotation macros. The annotations taken out are
// kept apart, for the deprecation and visibility entries.
struct Prototype {
  std::string returnType;                // empty when the document does not know it
  std::vector<std::string> parameters;   // "(void)" gives none
  std::string qualifiers;                // a C++ method's " const", " noexcept"
  std::vector<std::string> annotations;  // "LZ4LIB_STATIC_API", "ZSTD_DEPRECATED", "__attribute__"...
};

// Splits C or C++ text into words, numbers, string literals and punctuation;
// comments and white space go.
std::vector<std::string> tokenise(std::string_view text);

// The names of the object-like and function-like macros that the documents
// define ("MAX(a,b)" gives MAX): an annotation macro is one of these, written
// in capitals.
std::set<std::string> macroNames(const std::vector<HeaderApi>& files);

// Builds the prototype of a function of a document; macros names the known macros.
Prototype normalisePrototype(const Function& function, const std::set<std::string>& macros);

// Tells whether one of the annotations marks the function deprecated.
bool isDeprecated(const Prototype& prototype);

// Returns the annotation that limits the function to static linking (a name
// holding "STATIC", such as LZ4LIB_STATIC_API), or an empty text.
std::string staticVisibility(const Prototype& prototype);

// Returns the visibility annotation (a name ending in "_API" or "EXTERN",
// such as ZSTDLIB_API), or an empty text.
std::string visibility(const Prototype& prototype);

// Writes the parameter types as a parameter list text: "const char*,int".
std::string parameterText(const Prototype& prototype);
