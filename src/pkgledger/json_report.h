#pragma once

#include <string>
#include <vector>

#include "pkgledger/source_info.h"

// Encodes the records as one compact JSON array of objects keyed by the field
// names, in field order; < > & escaped, an empty list written as null, no
// line feed at the end.
std::string encodeJson(const std::vector<sourceInfo>& records);
