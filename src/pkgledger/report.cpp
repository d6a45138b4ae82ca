#include "pkgledger/report.h"

#include "pkgledger/cyclonedx_bom.h"
#include "pkgledger/document_identity.h"
#include "pkgledger/sbom_model.h"
#include "pkgledger/spdx_document.h"
#include "pkgledger/yaml_report.h"
#include "platform/file_util.h"
#include "platform/json_encoder.h"
#include "platform/text.h"
#include "platform/xlsx/sheet_fit.h"

namespace {

// Passed to both writers as the mode for a newly created report file.
constexpr mode_t kReportMode = 0777;
constexpr const char* kSheet = "Sheet1";

[[nodiscard]] platform::Result<void> writeReport(const std::string& path, const std::string& content) {
  // The file belongs in the current directory, whatever the -output value holds.
  if (path.find('/') != std::string::npos) {
    return platform::fail("write " + path + ": the report name may not hold a '/'");
  }
  return platform::writeFileAtomically(path, content, kReportMode);
}

// A failure to build the workbook or to save it is returned as the error.
[[nodiscard]] platform::Result<void> saveWorkbook(const std::vector<sourceInfo>& records, const std::string& path) {
  auto workbook = buildWorkbook(records);
  if (!workbook) {
    return tl::unexpected(workbook.error());
  }
  return workbook->save(path, kReportMode);
}

}  // namespace

std::string encodeJson(const std::vector<sourceInfo>& records) {
  platform::JsonWriter json;
  json.beginArray();
  for (const sourceInfo& record : records) {
    // Each record becomes one object with ten fields in a fixed order; BinaryPackages and
    // DependsSourceVersions are not written.
    json.beginObject();
    json.key("SourceName");
    json.string(record.SourceName);
    json.key("Version");
    json.string(record.Version);
    json.key("Binary");
    json.stringArray(record.Binary, true);
    json.key("Homepage");
    json.string(record.Homepage);
    json.key("Maintainer");
    json.string(record.Maintainer);
    json.key("BuildDepends");
    json.stringArray(record.BuildDepends, true);
    json.key("BuildDependsIndep");
    json.stringArray(record.BuildDependsIndep, true);
    json.key("Depends");
    json.stringArray(record.Depends, true);
    json.key("DependsSource");
    json.stringArray(record.DependsSource, true);
    json.key("Licenses");
    json.stringArray(record.Licenses, true);
    json.endObject();
  }
  json.endArray();
  return json.text();
}

platform::Result<platform::xlsx::Workbook> buildWorkbook(const std::vector<sourceInfo>& records) {
  platform::xlsx::Workbook workbook = platform::xlsx::Workbook::create();
  platform::xlsx::SheetFit fit;
  // row is incremented before use, so the first record goes to row 1; column counts from 0, which
  // is column A.
  int row = 0;
  for (const sourceInfo& record : records) {
    ++row;
    const std::string cells[] = {record.SourceName,
                                 record.Version,
                                 platform::listText(record.Binary),
                                 record.Homepage,
                                 record.Maintainer,
                                 platform::listText(record.BuildDepends),
                                 platform::listText(record.BuildDependsIndep),
                                 platform::listText(record.Depends),
                                 platform::listText(record.DependsSource),
                                 platform::listText(record.Licenses)};
    int column = 0;
    for (const std::string& text : cells) {
      // The first cell that cannot be set ends the build with its error, and the partly filled
      // workbook is discarded.
      if (auto set = workbook.setCellText(kSheet, platform::xlsx::cellName(column, row), text); !set) {
        return tl::unexpected(set.error());
      }
      // Every cell's text is given to fit, so that apply can lay out the sheet from all the texts
      // at the end.
      fit.cell(column++, row, text);
    }
  }
  // The sheet has no header row: row 1 holds the first record.
  if (auto laidOut = fit.apply(workbook, kSheet, {}); !laidOut) {
    return tl::unexpected(laidOut.error());
  }
  return workbook;
}

std::string reportFileName(const std::string& output) {
  if (output == "spdx") {
    return "report.spdx.json";
  }
  if (output == "cyclonedx") {
    return "report.cdx.json";
  }
  // Any other value is appended as typed: yaml gives report.yaml and foo gives report.foo.
  return output == "xlsx" ? "report.xlsx" : "report." + output;
}

platform::Result<ReportPlan> planReport(const std::string& output) {
  // The other forms need nothing loaded, so only output is set and sbom stays empty.
  ReportPlan plan{output, std::nullopt};
  if (output == "spdx" || output == "cyclonedx") {
    auto settings = loadSbomSettings();
    if (!settings) {
      return tl::unexpected(settings.error());
    }
    plan.sbom = std::move(*settings);
  }
  return plan;
}

std::string encodeSbom(const std::vector<sourceInfo>& records, const std::string& output,
                       const SbomSettings& settings) {
  const SbomModel model = buildSbomModel(records, settings.vendor, settings.licenses);
  // The time comes from the settings rather than the clock, which keeps the output of repeated
  // runs identical.
  const std::string created = utcTimestamp(settings.created);
  // The lambda runs twice with the same model and time, first with an empty UUID and then with the
  // UUID derived from that first text, so the two passes differ only in the UUID.
  const auto encode = [&](const std::string& uuid) {
    return output == "spdx" ? encodeSpdx(model, created, uuid) : encodeCycloneDx(model, created, uuid);
  };
  // The document without its UUID holds the content and the time it names.
  return encode(nameBasedUuid(encode("")));
}

platform::Result<void> reportData(const std::vector<sourceInfo>& records, const ReportPlan& plan) {
  const std::string& output = plan.output;
  const std::string path = reportFileName(output);
  if (plan.sbom) {
    return writeReport(path, encodeSbom(records, output, *plan.sbom));
  }
  if (output == "xlsx") {
    return saveWorkbook(records, path);
  }
  // Every value except json reaches this line as YAML, unknown values included.
  return writeReport(path, output == "json" ? encodeJson(records) : encodeYaml(records));
}

std::optional<std::string> unknownFormNote(const std::string& output) {
  // The five known forms produce no note.
  if (output == "yaml" || output == "json" || output == "xlsx" || output == "spdx" || output == "cyclonedx") {
    return std::nullopt;
  }
  return output + " parameter undefined, use the default parameter Yaml.";
}
