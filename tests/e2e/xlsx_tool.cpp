// A test driver for the workbook layer: reads commands from standard input, one per
// line, fields separated by tabs (\t, \n, \\ and \xHH escapes inside fields), runs
// them on one workbook and prints one result line per command.
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/xlsx/workbook.h"

namespace {

using platform::xlsx::Workbook;

// Undoes field escapes. A backslash that is the last character is kept literally, and any other
// escaped character, such as a second backslash, stands for itself. \x needs two more characters
// present; otherwise the x is kept alone.
std::string unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 >= field.size()) {
      out += field[i];
      continue;
    }
    char c = field[++i];
    if (c == 't') {
      out += '\t';
    } else if (c == 'n') {
      out += '\n';
    } else if (c == 'r') {
      out += '\r';
    } else if (c == 'x' && i + 2 < field.size()) {
      // The two characters after x are read as hex, so "\x09" gives a tab.
      out += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Keeps each result on one line: backslash, newline and tab get letter escapes, and other bytes
// below 0x20 become \xHH. A carriage return therefore prints as \x0d, which unescape reads back as
// the same byte.
std::string escape(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Splits on every tab, so n tabs give n+1 fields, empty ones included. Escapes are undone only
// after splitting, so an escaped \t inside a field does not split it.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(unescape(line.substr(start, tab - start)));
  }
  fields.push_back(unescape(line.substr(start)));
  return fields;
}

// Any other name, including an empty field, selects General alignment.
platform::xlsx::HorizontalAlignment alignmentOf(const std::string& name) {
  using platform::xlsx::HorizontalAlignment;
  if (name == "left") {
    return HorizontalAlignment::Left;
  }
  if (name == "center") {
    return HorizontalAlignment::Center;
  }
  if (name == "right") {
    return HorizontalAlignment::Right;
  }
  return HorizontalAlignment::General;
}

// Prints only "ok" for success; the value of a successful result is not shown.
template <typename T>
void report(const platform::Result<T>& result) {
  if (result) {
    std::cout << "ok\n";
  } else {
    std::cout << "error: " << escape(result.error().message) << "\n";
  }
}

}  // namespace

int main() {
  std::optional<Workbook> book;
  // Maps the names given in style commands to the index createStyle returned, for later apply
  // commands.
  std::map<std::string, int> styles;
  std::string line;
  while (std::getline(std::cin, line)) {
    // A blank input line produces no output line.
    if (line.empty()) {
      continue;
    }
    std::vector<std::string> f = split(line);
    // Padding to five fields lets every command read f[1] to f[4] without bounds checks; missing
    // arguments become empty strings.
    f.resize(std::max<size_t>(f.size(), 5));
    const std::string& command = f[0];
    if (command == "create") {
      // create and open replace any current workbook; an open that fails keeps the previous one.
      book = Workbook::create();
      std::cout << "ok\n";
      continue;
    }
    if (command == "open") {
      auto opened = Workbook::open(f[1]);
      if (opened) {
        book = std::move(*opened);
      }
      report(opened);
      continue;
    }
    // Every command below needs a workbook from an earlier create or open.
    if (!book) {
      std::cout << "error: no workbook\n";
      continue;
    }
    if (command == "names") {
      std::string out;
      for (const std::string& name : book->sheetNames()) {
        out += (out.empty() ? "" : "\t") + escape(name);
      }
      std::cout << out << "\n";
    } else if (command == "has") {
      std::cout << (book->hasSheet(f[1]) ? "yes" : "no") << "\n";
    } else if (command == "add") {
      report(book->addSheet(f[1]));
    } else if (command == "delete") {
      book->deleteSheet(f[1]);
      std::cout << "ok\n";
    } else if (command == "set") {
      report(book->setCellText(f[1], f[2], f[3]));
    } else if (command == "get") {
      auto text = book->cellText(f[1], f[2]);
      if (text) {
        std::cout << "value: " << escape(*text) << "\n";
      } else {
        report(text);
      }
    } else if (command == "merge") {
      report(book->mergeCells(f[1], f[2]));
    } else if (command == "style") {
      int index = book->createStyle({f[2], alignmentOf(f[3])});
      styles[f[1]] = index;
      std::cout << "style: " << index << "\n";
    } else if (command == "apply") {
      // The last field names a style from an earlier style command; otherwise it is read with
      // atoi, which gives 0 for text that is not a number.
      report(book->setCellStyle(f[1], f[2], f[3], styles.count(f[4]) ? styles[f[4]] : std::atoi(f[4].c_str())));
    } else if (command == "width") {
      report(book->setColumnWidth(f[1], f[2], std::stod(f[3])));
    } else if (command == "link") {
      report(book->setHyperlink(f[1], f[2], f[3]));
    } else if (command == "save") {
      report(book->save(f[1]));
    } else {
      std::cout << "error: unknown command " << command << "\n";
    }
  }
  return 0;
}
