/*
 * Writes the records through platform::JsonWriter as one array holding one object per record. Each
 * object is opened and closed inside the array, and the array is closed before the text is taken.
 * The keys are written in the field order that the output keeps.
 */
#include "pkgledger/json_report.h"

#include "platform/json_encoder.h"

std::string encodeJson(const std::vector<sourceInfo>& records) {
  platform::JsonWriter json;
  json.beginArray();
  for (const sourceInfo& record : records) {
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
