#include "imgdelta/show_records.h"

namespace {

const std::string_view kPackageField = "Package: ";

// Returns the value of the record's only Package field; nothing when it has
// none or more than one.
std::optional<std::string_view> packageOf(std::string_view record) {
  std::optional<std::string_view> package;
  std::size_t start = 0;
  while (start < record.size()) {
    const std::size_t end = record.find('\n', start);
    const std::string_view line = record.substr(start, end - start);
    if (line.starts_with(kPackageField)) {
      if (package) {
        return std::nullopt;
      }
      package = line.substr(kPackageField.size());
    }
    start = end == std::string_view::npos ? record.size() : end + 1;
  }
  return package;
}

// Tells whether a Package field names the package: its name, or the name with
// an architecture qualifier.
bool namesPackage(std::string_view package, std::string_view name) {
  return package == name || (package.starts_with(name) && package.substr(name.size()).starts_with(':'));
}

}  // namespace

std::string firstShowRecord(std::string_view output) {
  if (output.starts_with('\n')) {
    return {};
  }
  const std::size_t end = output.find("\n\n");
  std::string record(output.substr(0, end == std::string_view::npos ? output.size() : end + 1));
  if (!record.empty() && record.back() != '\n') {
    record.push_back('\n');
  }
  return record;
}

std::optional<std::vector<std::string>> splitShowOutput(std::string_view output,
                                                        const std::vector<std::string>& names) {
  std::vector<std::string> records(names.size());
  std::size_t current = 0;
  std::size_t start = 0;
  while (start < output.size()) {
    // A record is a run of non-empty lines ended by an empty line or the end;
    // an empty record or an unterminated last line is not the plain form.
    const std::size_t blank = output.find("\n\n", start);
    const std::size_t end = blank == std::string_view::npos ? output.size() : blank + 1;
    const std::string_view record = output.substr(start, end - start);
    if (record.empty() || record.front() == '\n' || record.back() != '\n') {
      return std::nullopt;
    }
    const auto package = packageOf(record);
    if (!package) {
      return std::nullopt;
    }
    std::size_t owner = current;
    while (owner < names.size() && !namesPackage(*package, names[owner])) {
      ++owner;
    }
    if (owner == names.size()) {
      return std::nullopt;
    }
    current = owner;
    if (records[owner].empty()) {
      records[owner] = record;
    }
    start = blank == std::string_view::npos ? output.size() : blank + 2;
  }
  return records;
}
