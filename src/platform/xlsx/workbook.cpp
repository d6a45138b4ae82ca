/*
 * Opens, edits and saves an xlsx package through an Impl that holds the source zip archive and the
 * workbook-level parts parsed from it. open reads the content types, the root relationships, the
 * workbook part, its relationships, the sheet list, the shared strings and the styles, while each
 * sheet is parsed only on its first use. Edits mark parts dirty. save serialises only the dirty
 * parts into written and then emits every name in entryOrder, either from that new content or by
 * copying the entry from the source archive. create builds the same state in memory around an
 * empty archive.
 */
#include "platform/xlsx/workbook.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "platform/file_util.h"
#include "platform/xlsx/cell_ref.h"
#include "platform/xlsx/cell_text.h"
#include "platform/xlsx/content_types.h"
#include "platform/xlsx/relationships.h"
#include "platform/xlsx/shared_strings.h"
#include "platform/xlsx/style_sheet.h"
#include "platform/xlsx/workbook_part.h"
#include "platform/xlsx/worksheet.h"
#include "platform/xlsx/zip_container.h"

namespace platform::xlsx {
namespace {

constexpr const char* kWorkbookContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr const char* kRootRelationships = "_rels/.rels";
constexpr const char* kContentTypesPart = "[Content_Types].xml";
constexpr long long kMaxStyledCells = 1'000'000;

// strcasecmp folds only ASCII case, so names that differ only in the case of non-ASCII letters
// count as different.
bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Returns a sheet's name as a formula refers to it: quoted, quotes doubled.
std::string sheetReference(const std::string& sheet) {
  // For a sheet named Bob's this gives 'Bob''s'.
  std::string quoted = "'";
  for (char c : sheet) {
    quoted += c;
    if (c == '\'') {
      quoted += '\'';
    }
  }
  return quoted + "'";
}

// Returns a range with absolute references ("$A$2:$F$9").
std::string absoluteRange(const CellRange& range) {
  // A range from column A row 2 to column F row 9 becomes $A$2:$F$9.
  const auto absolute = [](CellRef cell) { return "$" + columnName(cell.column) + "$" + std::to_string(cell.row); };
  return absolute(range.first) + ":" + absolute(range.last);
}

// Reads a part out of the archive and parses it; the error is the reader's or the parser's.
template <typename Part>
Result<Part> readPart(const ZipContainer& zip, const std::string& partName) {
  auto content = zip.read(partName);
  if (!content) {
    return tl::unexpected(content.error());
  }
  return Part::parse(*content, partName);
}

}  // namespace

struct Workbook::Impl {
  struct Sheet {
    std::string name;
    std::string partName;
    std::string relationshipId;
    std::unique_ptr<Worksheet> worksheet;  // parsed on first use
    std::unique_ptr<Relationships> relationships;
    bool dirty = false;
  };

  ZipContainer zip = ZipContainer::empty();
  // The archive is written in this order. It starts as the source archive's entry list, and parts
  // added later go at its end.
  std::vector<std::string> entryOrder;                   // every entry to write, in archive order
  // When save builds the archive, content here takes precedence over the source archive's copy of
  // the same entry.
  std::unordered_map<std::string, std::string> written;  // entries not copied from zip: content to write
  std::optional<ContentTypes> contentTypes;
  std::string workbookPartName;
  std::optional<WorkbookPart> workbook;
  std::optional<Relationships> workbookRelationships;
  std::string stringsPartName;
  std::optional<SharedStrings> strings;
  std::string stylesPartName;
  std::optional<StyleSheet> styles;
  std::vector<Sheet> sheets;

  void addEntry(const std::string& name) {
    // A name that is already listed keeps its first position, so adding the same part twice stays
    // harmless.
    if (std::find(entryOrder.begin(), entryOrder.end(), name) == entryOrder.end()) {
      entryOrder.push_back(name);
    }
  }
  void removeEntry(const std::string& name) {
    // The name is dropped from both the order and the pending content, so a removed part is
    // neither written nor copied from the source.
    entryOrder.erase(std::remove(entryOrder.begin(), entryOrder.end(), name), entryOrder.end());
    written.erase(name);
  }
  bool hasEntry(const std::string& name) const {
    return std::any_of(entryOrder.begin(), entryOrder.end(), [&](const std::string& e) { return sameName(e, name); });
  }

  // Returns a part name under xl/ not used yet: stem + N + ".xml", N counting from 1.
  std::string freePartName(const std::string& stem) const {
    // Names compare without regard to case. If sheet1.xml and Sheet2.xml exist, the loop returns
    // sheet3.xml. It always ends because entryOrder is finite.
    for (int n = 1;; ++n) {
      std::string name = stem + std::to_string(n) + ".xml";
      if (!hasEntry(name)) {
        return name;
      }
    }
  }

  // Adds a new workbook-level part (shared strings, styles): entry, relationship, content type.
  void addWorkbookPart(const std::string& partName, const char* relationshipType, const char* contentType) {
    // contentTypes and workbookRelationships must already be set. The target is stored relative to
    // the workbook part.
    workbookRelationships->add(relationshipType, relativeTarget(workbookPartName, partName), false);
    contentTypes->setOverride("/" + partName, contentType);
    addEntry(partName);
  }

  Sheet* findSheet(const std::string& name) {
    for (Sheet& sheet : sheets) {
      if (sameName(sheet.name, name)) {
        return &sheet;
      }
    }
    return nullptr;
  }

  // Returns the tab position of a sheet that exists.
  size_t sheetPosition(const std::string& name) const {
    // This expects the name to exist; for an absent name it returns sheets.size(). The index
    // matches the workbook part's sheet order because loading and addSheet append in the same
    // order and deleteSheet removes both at the same index.
    return static_cast<size_t>(
        std::find_if(sheets.begin(), sheets.end(), [&](const Sheet& sheet) { return sameName(sheet.name, name); }) -
        sheets.begin());
  }

  Result<Worksheet*> loadSheet(const std::string& name) {
    Sheet* sheet = findSheet(name);
    if (!sheet) {
      return fail("sheet \"" + name + "\" does not exist");
    }
    // A parsed sheet is kept for later calls. A failed parse stores nothing, so the next call
    // reads the part again.
    if (!sheet->worksheet) {
      auto parsed = readPart<Worksheet>(zip, sheet->partName);
      if (!parsed) {
        return fail("sheet \"" + name + "\": " + parsed.error().message);
      }
      sheet->worksheet = std::make_unique<Worksheet>(std::move(*parsed));
    }
    return sheet->worksheet.get();
  }

  // A sheet and a cell on it, for the operations on one cell.
  struct SheetCell {
    Sheet* sheet;
    Worksheet* worksheet;
    CellRef ref;
  };

  Result<SheetCell> loadSheetCell(const std::string& name, const std::string& cell) {
    auto worksheet = loadSheet(name);
    if (!worksheet) {
      return tl::unexpected(worksheet.error());
    }
    auto ref = parseCellName(cell);
    if (!ref) {
      return fail("invalid cell name \"" + cell + "\"");
    }
    // The Sheet is looked up again because loadSheet returns only the worksheet. The pointers lie
    // inside sheets, so a later push_back or erase on that vector invalidates them.
    return SheetCell{findSheet(name), *worksheet, *ref};
  }

  // A sheet and a range on it, for the operations on a range given as text.
  struct SheetRange {
    Sheet* sheet;
    Worksheet* worksheet;
    CellRange range;
  };

  Result<SheetRange> loadSheetRange(const std::string& name, const std::string& range) {
    auto worksheet = loadSheet(name);
    if (!worksheet) {
      return tl::unexpected(worksheet.error());
    }
    auto parsed = parseRange(range);
    if (!parsed) {
      return fail("invalid range \"" + range + "\"");
    }
    return SheetRange{findSheet(name), *worksheet, *parsed};
  }

  Result<Relationships*> loadSheetRelationships(Sheet& sheet) {
    if (!sheet.relationships) {
      std::string partName = relationshipsPartName(sheet.partName);
      // The existing part is read only if it is in the source archive and still listed. Otherwise
      // the sheet starts with empty relationships.
      if (zip.indexOf(partName) >= 0 && hasEntry(partName)) {
        auto parsed = readPart<Relationships>(zip, partName);
        if (!parsed) {
          return tl::unexpected(parsed.error());
        }
        sheet.relationships = std::make_unique<Relationships>(std::move(*parsed));
      } else {
        sheet.relationships = std::make_unique<Relationships>(Relationships::empty());
      }
      // The part is listed so that save writes it once its relationships change.
      addEntry(partName);
    }
    return sheet.relationships.get();
  }

  SharedStrings& ensureStrings() {
    if (!strings) {
      strings = SharedStrings::empty();
      // If the usual name is taken by an entry no relationship points to, a numbered name such as
      // xl/sharedStrings1.xml is used instead.
      stringsPartName = hasEntry("xl/sharedStrings.xml") ? freePartName("xl/sharedStrings") : "xl/sharedStrings.xml";
      addWorkbookPart(stringsPartName, relationship_type::kSharedStrings, content_type::kSharedStrings);
    }
    return *strings;
  }

  StyleSheet& ensureStyles() {
    if (!styles) {
      styles = StyleSheet::empty();
      // The same choice of name applies as for the shared string table.
      stylesPartName = hasEntry("xl/styles.xml") ? freePartName("xl/styles") : "xl/styles.xml";
      addWorkbookPart(stylesPartName, relationship_type::kStyles, content_type::kStyles);
    }
    return *styles;
  }

  // Drops the calculation chain; spreadsheet programs rebuild it, while a stale one
  // that names removed formulas or sheets makes them repair the file.
  void dropCalcChain() {
    // An empty id means the workbook has no calculation chain.
    Relationship chain = workbookRelationships->findByType(relationship_type::kCalcChain);
    if (chain.id.empty()) {
      return;
    }
    workbookRelationships->remove(chain.id);
    // If the target does not resolve, only the relationship goes and the entry stays in the
    // archive.
    if (auto partName = resolveTarget(workbookPartName, chain.target)) {
      removeEntry(*partName);
      contentTypes->removeOverride("/" + *partName);
    }
  }

  void noteRemoved(const RemovedValue& removed) {
    // A shared string that a cell no longer uses is passed on to the table. This happens only if a
    // table is loaded.
    if (removed.sharedString && strings) {
      strings->release();
    }
    if (removed.formula) {
      // A removed formula could still be named in the chain, so the chain is dropped.
      dropCalcChain();
    }
  }

  Result<void> addSheet(const std::string& name, bool selected);
  // Reads an archive file and its workbook-level parts; sheets wait for their first use.
  Result<void> load(const std::string& path);
  Result<void> loadParts();
  // Returns the archive entry of a part the workbook refers to, which must lie in xl/ and exist.
  Result<std::string> referredPart(const Relationship& relationship, const std::string& what) const;
  Result<void> loadSheetList();
  // Loads the workbook-level part of a relationship type (shared strings, styles), if there is one.
  template <typename Part>
  Result<void> loadWorkbookPart(const char* relationshipType, const std::string& what, std::optional<Part>& part,
                                std::string& partName);
  Result<std::string> serializeArchive();
};

namespace {

// Checks a new sheet name the way spreadsheet programs do.
Result<void> checkSheetName(const std::string& name) {
  auto refuse = [&](const std::string& why) { return fail("sheet name \"" + name + "\" " + why); };
  if (name.empty()) {
    return fail("sheet name is empty");
  }
  if (!isXmlSafeUtf8(name)) {
    return refuse("holds control characters or invalid UTF-8");
  }
  // The limit counts UTF-16 units, so a character outside the Basic Multilingual Plane counts two.
  if (utf16Length(name) > 31) {
    return refuse("is longer than 31 characters");
  }
  // These characters cannot appear in a sheet name.
  if (name.find_first_of("[]:*?/\\") != std::string::npos) {
    return refuse("holds one of []:*?/\\");
  }
  if (name.front() == '\'' || name.back() == '\'') {
    return refuse("begins or ends with an apostrophe");
  }
  return {};
}

}  // namespace

// The checks come first and touch nothing. Then the sheet gets a free part name, a workbook
// relationship, an entry in the workbook part, a content type and an archive entry. It starts as
// an empty worksheet marked dirty, so save writes it.
Result<void> Workbook::Impl::addSheet(const std::string& name, bool selected) {
  if (auto checked = checkSheetName(name); !checked) {
    return checked;
  }
  if (findSheet(name)) {
    return fail("sheet \"" + name + "\" exists already");
  }
  std::string partName = freePartName("xl/worksheets/sheet");
  std::string relationshipId =
      workbookRelationships->add(relationship_type::kWorksheet, relativeTarget(workbookPartName, partName), false);
  workbook->addSheet(name, relationshipId);
  contentTypes->setOverride("/" + partName, content_type::kWorksheet);
  addEntry(partName);
  Sheet sheet;
  sheet.name = name;
  sheet.partName = partName;
  sheet.relationshipId = relationshipId;
  sheet.worksheet = std::make_unique<Worksheet>(Worksheet::empty(selected));
  sheet.dirty = true;
  sheets.push_back(std::move(sheet));
  return {};
}

Result<void> Workbook::Impl::load(const std::string& path) {
  auto opened = ZipContainer::openFile(path);
  if (!opened) {
    return tl::unexpected(opened.error());
  }
  zip = std::move(*opened);
  // Unchanged entries are later copied in this order.
  entryOrder = zip.entryNames();
  if (auto loaded = loadParts(); !loaded) {
    // The error is prefixed with the path and keeps the refused flag of the underlying error.
    return tl::unexpected(
        Error{path + ": not a readable workbook: " + loaded.error().message, {}, loaded.error().refused});
  }
  return {};
}

Result<void> Workbook::Impl::loadParts() {
  auto types = readPart<ContentTypes>(zip, kContentTypesPart);
  if (!types) {
    return tl::unexpected(types.error());
  }
  contentTypes = std::move(*types);

  // The package relationships name the workbook part; xl/workbook.xml is the usual one.
  workbookPartName = "xl/workbook.xml";
  if (zip.indexOf(kRootRelationships) >= 0) {
    auto rootRelationships = readPart<Relationships>(zip, kRootRelationships);
    if (!rootRelationships) {
      return tl::unexpected(rootRelationships.error());
    }
    Relationship office = rootRelationships->findByType(relationship_type::kOfficeDocument);
    if (!office.id.empty()) {
      // The package relationships resolve against the package root, hence the empty base.
      auto target = resolveTarget("", office.target);
      if (!target) {
        return tl::unexpected(target.error());
      }
      workbookPartName = *target;
    }
  }
  if (zip.indexOf(workbookPartName) < 0) {
    return fail("no workbook part (" + workbookPartName + ")");
  }
  auto parsedWorkbook = readPart<WorkbookPart>(zip, workbookPartName);
  if (!parsedWorkbook) {
    return tl::unexpected(parsedWorkbook.error());
  }
  workbook = std::move(*parsedWorkbook);

  std::string relationshipsName = relationshipsPartName(workbookPartName);
  if (zip.indexOf(relationshipsName) >= 0) {
    auto parsed = readPart<Relationships>(zip, relationshipsName);
    if (!parsed) {
      return tl::unexpected(parsed.error());
    }
    workbookRelationships = std::move(*parsed);
  } else {
    // Without a relationships part, an empty one is created and listed as an entry.
    workbookRelationships = Relationships::empty();
    addEntry(relationshipsName);
  }

  // The sheet list needs workbookRelationships, so it is read after them. Shared strings and
  // styles are optional and come last.
  if (auto listed = loadSheetList(); !listed) {
    return listed;
  }
  if (auto loaded =
          loadWorkbookPart(relationship_type::kSharedStrings, "the shared string table", strings, stringsPartName);
      !loaded) {
    return loaded;
  }
  return loadWorkbookPart(relationship_type::kStyles, "the styles part", styles, stylesPartName);
}

Result<std::string> Workbook::Impl::referredPart(const Relationship& relationship, const std::string& what) const {
  // Each target must be internal, must resolve against the workbook part, must lie under xl/ and
  // must exist in the archive.
  if (relationship.external) {
    return fail(what + " is an external link");
  }
  auto target = resolveTarget(workbookPartName, relationship.target);
  if (!target) {
    return fail(what + ": " + target.error().message);
  }
  if (!target->starts_with("xl/")) {
    return fail(what + " points outside xl/ (" + relationship.target + ")");
  }
  if (zip.indexOf(*target) < 0) {
    return fail(what + ": " + *target + " is missing");
  }
  return target;
}

Result<void> Workbook::Impl::loadSheetList() {
  // Each listed sheet needs a relationship that passes referredPart. Its worksheet is left
  // unparsed until it is first used.
  for (const SheetEntry& entry : workbook->sheets()) {
    std::string what = "sheet \"" + entry.name + "\"";
    Relationship relationship = workbookRelationships->findById(entry.relationshipId);
    if (relationship.id.empty()) {
      return fail(what + " has no relationship");
    }
    auto partName = referredPart(relationship, what);
    if (!partName) {
      return tl::unexpected(partName.error());
    }
    Sheet sheet;
    sheet.name = entry.name;
    sheet.partName = *partName;
    sheet.relationshipId = entry.relationshipId;
    sheets.push_back(std::move(sheet));
  }
  // A workbook part that lists zero sheets is refused.
  if (sheets.empty()) {
    return fail("it has no sheet");
  }
  return {};
}

template <typename Part>
Result<void> Workbook::Impl::loadWorkbookPart(const char* relationshipType, const std::string& what,
                                              std::optional<Part>& part, std::string& partName) {
  Relationship relationship = workbookRelationships->findByType(relationshipType);
  // A missing part is not an error. The optional stays empty until ensureStrings or ensureStyles
  // creates one.
  if (relationship.id.empty()) {
    return {};
  }
  auto name = referredPart(relationship, what);
  if (!name) {
    return tl::unexpected(name.error());
  }
  auto parsed = readPart<Part>(zip, *name);
  if (!parsed) {
    return tl::unexpected(parsed.error());
  }
  part = std::move(*parsed);
  partName = *name;
  return {};
}

Result<std::string> Workbook::Impl::serializeArchive() {
  // Content from an earlier save is overwritten, and the name is listed if it is new.
  auto put = [&](const std::string& name, std::string content) {
    written[name] = std::move(content);
    addEntry(name);
  };
  // Only dirty parts are serialised again; each other entry is copied from the source archive
  // unchanged.
  if (contentTypes->dirty()) {
    put(kContentTypesPart, contentTypes->serialize());
  }
  if (workbook->dirty()) {
    put(workbookPartName, workbook->serialize());
  }
  if (workbookRelationships->dirty()) {
    put(relationshipsPartName(workbookPartName), workbookRelationships->serialize());
  }
  if (strings && strings->dirty()) {
    put(stringsPartName, strings->serialize());
  }
  if (styles && styles->dirty()) {
    put(stylesPartName, styles->serialize());
  }
  for (Sheet& sheet : sheets) {
    // dirty is only set after the worksheet has been parsed or created, so the worksheet exists
    // here.
    if (sheet.dirty) {
      put(sheet.partName, sheet.worksheet->serialize());
    }
    if (sheet.relationships && sheet.relationships->dirty()) {
      put(relationshipsPartName(sheet.partName), sheet.relationships->serialize());
    }
  }
  std::vector<ZipEntryToWrite> entries;
  entries.reserve(entryOrder.size());
  for (const std::string& name : entryOrder) {
    ZipEntryToWrite entry;
    entry.name = name;
    if (auto found = written.find(name); found != written.end()) {
      entry.content = &found->second;
    } else {
      entry.sourceIndex = zip.indexOf(name);
      // Every listed entry must have either new content or a copy in the source archive.
      if (entry.sourceIndex < 0) {
        return fail(name + " has no content");
      }
    }
    entries.push_back(std::move(entry));
  }
  return zip.write(entries);
}

Workbook::Workbook(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

// The workbook-level entries are set up before ensureStyles and ensureStrings, because those add
// relationships and content types to them. Sheet1 comes last and starts selected.
Workbook Workbook::create() {
  auto impl = std::make_unique<Impl>();
  impl->contentTypes = ContentTypes::empty();
  impl->workbookPartName = "xl/workbook.xml";
  impl->workbook = WorkbookPart::empty();
  impl->workbookRelationships = Relationships::empty();
  for (const char* name : {kContentTypesPart, kRootRelationships}) {
    impl->addEntry(name);
  }
  // The root relationships are stored as text and are never parsed. Their target matches
  // workbookPartName.
  impl->written[kRootRelationships] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      std::string(relationship_type::kOfficeDocument) + "\" Target=\"xl/workbook.xml\"/></Relationships>";
  impl->addEntry(impl->workbookPartName);
  impl->contentTypes->setOverride("/xl/workbook.xml", kWorkbookContentType);
  impl->addEntry(relationshipsPartName(impl->workbookPartName));
  impl->ensureStyles();
  impl->ensureStrings();
  (void)impl->addSheet("Sheet1", true);
  return Workbook(std::move(impl));
}

Result<Workbook> Workbook::open(const std::string& path) {
  auto impl = std::make_unique<Impl>();
  if (auto loaded = impl->load(path); !loaded) {
    return tl::unexpected(loaded.error());
  }
  return Workbook(std::move(impl));
}

std::vector<std::string> Workbook::sheetNames() const {
  std::vector<std::string> names;
  for (const Impl::Sheet& sheet : m_impl->sheets) {
    names.push_back(sheet.name);
  }
  return names;
}

bool Workbook::hasSheet(const std::string& sheet) const { return m_impl->findSheet(sheet) != nullptr; }

Result<void> Workbook::addSheet(const std::string& sheet) { return m_impl->addSheet(sheet, false); }

void Workbook::deleteSheet(const std::string& sheet) {
  Impl& impl = *m_impl;
  // A workbook without sheets is not valid, so the last sheet stays.
  if (impl.sheets.size() <= 1) {
    return;
  }
  auto found = std::find_if(impl.sheets.begin(), impl.sheets.end(),
                            [&](const Impl::Sheet& candidate) { return sameName(candidate.name, sheet); });
  if (found == impl.sheets.end()) {
    return;
  }
  // The workbook part is changed by position before the erase, while found still points at the
  // sheet.
  impl.workbook->removeSheet(static_cast<size_t>(found - impl.sheets.begin()));
  impl.workbookRelationships->remove(found->relationshipId);
  std::string relationshipsName = relationshipsPartName(found->partName);
  // Both the sheet part and its relationships part lose their content type and their entry.
  for (const std::string& part : {found->partName, relationshipsName}) {
    impl.contentTypes->removeOverride("/" + part);
    impl.removeEntry(part);
  }
  impl.sheets.erase(found);
  impl.dropCalcChain();  // it lists cells by sheet index
}

Result<void> Workbook::setCellText(const std::string& sheet, const std::string& cell, const std::string& text) {
  auto target = m_impl->loadSheetCell(sheet, cell);
  if (!target) {
    return tl::unexpected(target.error());
  }
  // Empty text clears the cell instead of storing an empty shared string. A non-empty text may
  // create the shared string table.
  RemovedValue removed = text.empty()
                             ? target->worksheet->clearValue(target->ref)
                             : target->worksheet->setSharedString(target->ref, m_impl->ensureStrings().add(text));
  m_impl->noteRemoved(removed);
  target->sheet->dirty = true;
  return {};
}

Result<std::string> Workbook::cellText(const std::string& sheet, const std::string& cell) {
  auto target = m_impl->loadSheetCell(sheet, cell);
  if (!target) {
    return tl::unexpected(target.error());
  }
  // The worksheet gets a null table when the workbook has no shared strings.
  return target->worksheet->cellText(target->ref, m_impl->strings ? &*m_impl->strings : nullptr);
}

Result<int> Workbook::lastRow(const std::string& sheet) {
  auto worksheet = m_impl->loadSheet(sheet);
  if (!worksheet) {
    return tl::unexpected(worksheet.error());
  }
  return (*worksheet)->lastRow();
}

Result<void> Workbook::mergeCells(const std::string& sheet, const std::string& range) {
  auto target = m_impl->loadSheetRange(sheet, range);
  if (!target) {
    return tl::unexpected(target.error());
  }
  target->worksheet->merge(target->range);
  target->sheet->dirty = true;
  return {};
}

int Workbook::createStyle(const CellStyle& style) { return m_impl->ensureStyles().addStyle(style); }

Result<void> Workbook::setCellStyle(const std::string& sheet, const std::string& firstCell, const std::string& lastCell,
                                    int style) {
  auto worksheet = m_impl->loadSheet(sheet);
  if (!worksheet) {
    return tl::unexpected(worksheet.error());
  }
  auto range = makeRange(firstCell, lastCell);
  if (!range) {
    return fail("invalid range \"" + firstCell + ":" + lastCell + "\"");
  }
  // The style must index an existing cell format. On a workbook without styles, ensureStyles
  // creates the minimal part, so only a small index passes.
  if (style < 0 || style >= m_impl->ensureStyles().cellFormatCount()) {
    return fail("style " + std::to_string(style) + " does not exist");
  }
  // The count is computed in long long. For example, A1:F9000 gives 6 columns times 9000 rows,
  // which is 54000 cells.
  long long cells =
      static_cast<long long>(range->last.column - range->first.column + 1) * (range->last.row - range->first.row + 1);
  if (cells > kMaxStyledCells) {
    return fail("range \"" + range->text() + "\" is too large to style cell by cell");
  }
  (*worksheet)->setStyle(*range, style);
  m_impl->findSheet(sheet)->dirty = true;
  return {};
}

Result<void> Workbook::setColumnWidth(const std::string& sheet, const std::string& column, double width) {
  auto worksheet = m_impl->loadSheet(sheet);
  if (!worksheet) {
    return tl::unexpected(worksheet.error());
  }
  auto index = parseColumnName(column);
  if (!index) {
    return fail("invalid column name \"" + column + "\"");
  }
  // isfinite rejects NaN and infinity before the range check.
  if (!std::isfinite(width) || width < 0 || width > 255) {
    return fail("column width " + std::to_string(width) + " is outside 0 to 255");
  }
  (*worksheet)->setColumnWidth(*index, width);
  m_impl->findSheet(sheet)->dirty = true;
  return {};
}

Result<void> Workbook::setRowHeight(const std::string& sheet, int row, double points) {
  auto worksheet = m_impl->loadSheet(sheet);
  if (!worksheet) {
    return tl::unexpected(worksheet.error());
  }
  if (row < 1 || row > kMaxRow) {
    return fail("row " + std::to_string(row) + " does not exist");
  }
  // The same rule holds for the row height in points, 0 to 409.
  if (!std::isfinite(points) || points < 0 || points > 409) {
    return fail("row height " + std::to_string(points) + " is outside 0 to 409");
  }
  (*worksheet)->setRowHeight(row, points);
  m_impl->findSheet(sheet)->dirty = true;
  return {};
}

Result<void> Workbook::freezeRows(const std::string& sheet, int rows) {
  auto worksheet = m_impl->loadSheet(sheet);
  if (!worksheet) {
    return tl::unexpected(worksheet.error());
  }
  // At most kMaxRow - 1 rows freeze, which leaves at least one row below the frozen ones.
  if (rows < 0 || rows >= kMaxRow) {
    return fail("cannot freeze " + std::to_string(rows) + " rows");
  }
  (*worksheet)->freezeRows(rows);
  m_impl->findSheet(sheet)->dirty = true;
  return {};
}

Result<void> Workbook::setAutoFilter(const std::string& sheet, const std::string& range) {
  auto target = m_impl->loadSheetRange(sheet, range);
  if (!target) {
    return tl::unexpected(target.error());
  }
  target->worksheet->setAutoFilter(target->range);
  // Excel keeps a filter's range in this hidden name too, and repairs a file without it.
  m_impl->workbook->defineSheetName(m_impl->sheetPosition(sheet), "_xlnm._FilterDatabase",
                                    sheetReference(target->sheet->name) + "!" + absoluteRange(target->range), true);
  target->sheet->dirty = true;
  return {};
}

Result<void> Workbook::fitWidthOnLandscape(const std::string& sheet, int headerRows) {
  auto worksheet = m_impl->loadSheet(sheet);
  if (!worksheet) {
    return tl::unexpected(worksheet.error());
  }
  if (headerRows < 0 || headerRows > kMaxRow) {
    return fail("cannot repeat " + std::to_string(headerRows) + " rows");
  }
  (*worksheet)->fitWidthOnLandscape();
  // With headerRows 2, rows 1 to 2 repeat on each page as 'Sheet1'!$1:$2. With 0, no print titles
  // are defined.
  if (headerRows > 0) {
    m_impl->workbook->defineSheetName(
        m_impl->sheetPosition(sheet), "_xlnm.Print_Titles",
        sheetReference(m_impl->findSheet(sheet)->name) + "!$1:$" + std::to_string(headerRows), false);
  }
  m_impl->findSheet(sheet)->dirty = true;
  return {};
}

Result<void> Workbook::setHyperlink(const std::string& sheet, const std::string& cell, const std::string& target) {
  auto linked = m_impl->loadSheetCell(sheet, cell);
  if (!linked) {
    return tl::unexpected(linked.error());
  }
  if (target.empty() || !isXmlSafeUtf8(target)) {
    return fail("invalid hyperlink target \"" + target + "\"");
  }
  auto relationships = m_impl->loadSheetRelationships(*linked->sheet);
  if (!relationships) {
    return fail("sheet \"" + sheet + "\": " + relationships.error().message);
  }
  // The new external relationship is added first. The one the cell used before is removed only if
  // no other hyperlink on the sheet still uses it.
  std::string id = (*relationships)->add(relationship_type::kHyperlink, target, true);
  std::string replaced = linked->worksheet->setHyperlink(linked->ref, id);
  if (!replaced.empty() && !linked->worksheet->usesRelationship(replaced)) {
    (*relationships)->remove(replaced);
  }
  linked->sheet->dirty = true;
  return {};
}

// New files are created with mode 0666.
Result<void> Workbook::save(const std::string& path) { return save(path, 0666); }

Result<void> Workbook::save(const std::string& path, unsigned newFileMode) {
  // Serialisation errors are prefixed with the path, and nothing is written to the file.
  auto archive = m_impl->serializeArchive();
  if (!archive) {
    return fail("save " + path + ": " + archive.error().message);
  }
  return writeFileAtomically(path, *archive, static_cast<mode_t>(newFileMode));
}

}  // namespace platform::xlsx
