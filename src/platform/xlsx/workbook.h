#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/xlsx/cell_ref.h"    // cell and column names for the callers
#include "platform/xlsx/cell_style.h"  // the styles createStyle takes

namespace platform::xlsx {

// An XLSX workbook held in memory. Untouched parts of an opened file are written
// back byte for byte; sheets are parsed only when they are first used. Sheet names
// compare ignoring ASCII case, as spreadsheet programs compare them.
class Workbook {
public:
  // Creates an empty workbook with one sheet, "Sheet1".
  static Workbook create();
  // Opens a workbook file; the error says why it is not a readable workbook, and is
  // marked refused for a file that is not regular or exceeds the archive's limits.
  [[nodiscard]] static Result<Workbook> open(const std::string& path);

  Workbook(Workbook&&) noexcept;
  Workbook& operator=(Workbook&&) noexcept;
  ~Workbook();

  // Returns the sheet names in workbook order.
  std::vector<std::string> sheetNames() const;
  // Tells whether a sheet of that name exists.
  bool hasSheet(const std::string& sheet) const;
  // Adds an empty sheet at the end; an error when the name exists (ignoring ASCII
  // case), is empty, is longer than 31 characters or holds one of []:*?/\ .
  [[nodiscard]] Result<void> addSheet(const std::string& sheet);
  // Deletes a sheet; nothing happens when it is absent or the only sheet left.
  void deleteSheet(const std::string& sheet);

  // Writes a text into a cell ("B3"), replacing its value (a formula too) and keeping
  // its style. Empty text clears the value. Control characters are stored as _xHHHH_,
  // which cellText decodes again.
  [[nodiscard]] Result<void> setCellText(const std::string& sheet, const std::string& cell, const std::string& text);
  // Reads a cell's value as text (shared, inline or rich text, number as written,
  // boolean as TRUE or FALSE, a formula's cached value); empty text for an absent cell.
  [[nodiscard]] Result<std::string> cellText(const std::string& sheet, const std::string& cell);
  // Returns the number of the last row that holds a cell (0 for an empty sheet);
  // the error says why the sheet cannot be read.
  [[nodiscard]] Result<int> lastRow(const std::string& sheet);
  // Merges a range such as "A1:F1".
  [[nodiscard]] Result<void> mergeCells(const std::string& sheet, const std::string& range);

  // Registers a style and returns its index for setCellStyle; the same style twice
  // gives the same index. -1 when fillRgb is not six hexadecimal digits (or eight, ARGB).
  int createStyle(const CellStyle& style);
  // Applies a style to every cell of the range from firstCell to lastCell,
  // creating cells that do not exist yet.
  [[nodiscard]] Result<void> setCellStyle(const std::string& sheet, const std::string& firstCell,
                                          const std::string& lastCell, int style);
  // Sets the width of one column ("A"), in character units.
  [[nodiscard]] Result<void> setColumnWidth(const std::string& sheet, const std::string& column, double width);
  // Sets the height of one row (counted from 1), in points, leaving it free for a
  // spreadsheet program to fit to the text again.
  [[nodiscard]] Result<void> setRowHeight(const std::string& sheet, int row, double points);
  // Links a cell to an external target (a URL).
  [[nodiscard]] Result<void> setHyperlink(const std::string& sheet, const std::string& cell, const std::string& target);

  // Saves to a temporary file beside path and renames it into place; on error
  // the old file is left as it was and the message names the file and the reason.
  [[nodiscard]] Result<void> save(const std::string& path);
  // Saves like save(path), giving a file that does not exist yet the permission
  // bits newFileMode reduced by the umask (save(path) uses 0666).
  [[nodiscard]] Result<void> save(const std::string& path, unsigned newFileMode);

private:
  struct Impl;
  explicit Workbook(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::xlsx
