#include "pkgledger/source_record.h"

#include "pkgledger/apt_show.h"
#include "pkgledger/data_split.h"
#include "pkgledger/field_lines.h"
#include "pkgledger/licenses.h"
#include "platform/logger.h"
#include "platform/text.h"

namespace {

void logFailure(const platform::Error& error) { platform::logLine("[ERROR] getSourceInfo " + error.message); }

// Follows a failed lookup's lines with one that names the package and says
// why: the tool's first error line, or the reason the name was refused.
void logReason(std::string_view name, const platform::Error& error) {
  platform::logLine("[ERROR] getSourceInfo [pkgname=" + std::string(name) + "] " +
                    (error.detail.empty() ? error.message : error.detail));
}

}  // namespace

void applySourceStanza(std::string_view stanza, sourceInfo& record) {
  forEachFieldLine(stanza, [&record](std::string_view key, std::string_view value) {
    if (key == "Package") {
      record.SourceName = value;
    } else if (key == "Version") {
      record.Version = value;
    } else if (key == "Binary") {
      record.Binary = dataSplit(value);
    } else if (key == "Homepage") {
      record.Homepage = value;
    } else if (key == "Maintainer") {
      record.Maintainer = value;
    } else if (key == "Build-Depends") {
      record.BuildDepends = dataSplit(value);
    } else if (key == "Build-Depends-Indep") {
      record.BuildDependsIndep = dataSplit(value);
    }
  });
}

void appendDependencySources(std::string_view stanza, const std::string& dependency,
                             std::vector<std::string>& sources) {
  bool named = false;
  for (const std::string& line : platform::splitLines(stanza, platform::LastPiece::Keep)) {
    if (line.starts_with("Source: ")) {
      // "Source: glibc (2.31-13)": the second blank-separated piece.
      const std::string_view rest = std::string_view(line).substr(line.find(' ') + 1);
      sources.emplace_back(rest.substr(0, rest.find(' ')));
      named = true;
    }
  }
  if (!named) {
    sources.push_back(dependency);
  }
}

std::optional<BinaryPackage> binaryBuiltFrom(std::string_view output, const std::string& name,
                                             const std::string& sourceVersion) {
  for (const std::string& stanza : platform::splitAt(output, "\n\n")) {
    BinaryPackage package{name, {}, {}};
    std::string builtFrom;
    forEachFieldLine(stanza, [&package, &builtFrom](std::string_view key, std::string_view value) {
      if (key == "Version") {
        package.Version = value;
      } else if (key == "Architecture") {
        package.Architecture = value;
      } else if (key == "Source") {
        // "Source: glibc (2.36-9)": a binNMU or a binary versioned apart from its source.
        const std::size_t open = value.find(" (");
        if (open != std::string_view::npos && value.ends_with(')')) {
          builtFrom = value.substr(open + 2, value.size() - open - 3);
        }
      }
    });
    if (!package.Version.empty() && (builtFrom.empty() ? package.Version : builtFrom) == sourceVersion) {
      return package;
    }
  }
  return std::nullopt;
}

platform::Result<sourceInfo> getSourceInfo(const std::string& line) {
  sourceInfo record;
  const auto sourceStanza = aptShow(line, true);
  if (!sourceStanza) {
    logFailure(sourceStanza.error());
    logReason(firstWord(line), sourceStanza.error());
    return record;
  }
  applySourceStanza(*sourceStanza, record);

  for (const std::string& binary : record.Binary) {
    const auto output = aptShowOutput(binary, false);
    if (!output) {
      logFailure(output.error());
      logReason(binary, output.error());
      continue;
    }
    forEachFieldLine(firstStanza(*output), [&record](std::string_view key, std::string_view value) {
      if (key == "Depends") {
        for (std::string& name : dataSplit(value)) {
          record.Depends.push_back(std::move(name));
        }
      }
    });
    if (auto package = binaryBuiltFrom(*output, binary, record.Version)) {
      record.BinaryPackages.push_back(std::move(*package));
    }
  }
  record.Depends = removeDuplicateElement(record.Depends);

  for (const std::string& dependency : record.Depends) {
    if (const auto stanza = aptShow(dependency, false)) {
      appendDependencySources(*stanza, dependency, record.DependsSource);
    } else {
      logReason(dependency, stanza.error());
    }
  }
  record.DependsSource = removeDuplicateElement(record.DependsSource);

  auto licenses = getLicenses(record.SourceName, record.Version);
  if (licenses) {
    record.Licenses = removeDuplicateElement(*licenses);
  } else if (licenses.error().diskFull) {
    return tl::unexpected(licenses.error());
  }
  return record;
}
