#pragma once

#include <string>
#include <string_view>

// Returns the package URL of a Debian package,
// pkg:deb/<vendor>/<name>@<version>?arch=<arch>, with the version and the
// qualifier left out when empty. Characters outside the URL-safe ones are
// percent-encoded, except the epoch's colon, which the deb type keeps.
std::string debianPackageUrl(std::string_view vendor, std::string_view name, std::string_view version,
                             std::string_view architecture);
