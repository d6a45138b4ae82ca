#include "pkgledger/inventory_diff.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "pkgledger/report.h"
#include "platform/temporary_directory.h"

namespace fs = std::filesystem;

namespace {

using Items = std::vector<std::string>;

SpdxLicenseList smallList() {
  return SpdxLicenseList(
      {"MIT", "GPL-2.0-only", "GPL-2.0-or-later", "GPL-3.0-or-later", "Apache-2.0", "Artistic-1.0-Perl", "Zlib"}, {});
}

// Builds a source record with two binaries named after the source, both at its version on amd64.
// Its dependency sources are glibc and the source itself.
sourceInfo record(const std::string& name, const std::string& version, const Items& licenses) {
  sourceInfo r;
  r.SourceName = name;
  r.Version = version;
  r.Maintainer = "Team <team@example.org>";
  r.Binary = {name + "1", name + "-dev"};
  r.BinaryPackages = {{name + "1", version, "amd64"}, {name + "-dev", version, "amd64"}};
  r.DependsSource = {"glibc", name};
  r.Licenses = licenses;
  return r;
}

// Debian 12 and 13 in small: zlib upgraded (dpkg order: 1.10 after 1.9) with
// a reformatted copyright file, curl downgraded by its epoch, openssl's
// licences and binaries changed, xz unchanged, sed gone, bash new.
std::vector<sourceInfo> oldRecords() {
  sourceInfo curl = record("curl", "1:8.0-1", {"MIT"});
  sourceInfo openssl = record("openssl", "3.0-1", {"Apache-2.0", "GPL-2+ with OpenSSL exception"});
  openssl.Binary.push_back("libssl3");
  return {record("zlib", "1.9-1", {"Zlib", "GPL-2+", "GPL-2 or Artistic"}), curl, openssl,
          record("xz", "5.4-1", {"public-domain", "GPL-2+"}), record("sed", "4.9-1", {"GPL-2+"})};
}

// zlib appears twice in this list, yet the diff counts six sources in all, so the repeat adds no
// source.
std::vector<sourceInfo> newRecords() {
  // zlib's licence texts differ from the old ones only in form: reordered, "GPL-2.0+" for
  // "GPL-2+", and a choice written the other way round.
  sourceInfo zlib = record("zlib", "1.10-1", {"GPL-2.0+", "Zlib", "Artistic or GPL-2", "GPL-2 or Artistic"});
  // "8.1-1" has no epoch, so it sorts below "1:8.0-1" and curl counts as a downgrade.
  sourceInfo curl = record("curl", "8.1-1", {"MIT"});
  curl.Maintainer = "Curl Team <curl@example.org>";
  sourceInfo openssl = record("openssl", "3.0-1", {"Apache-2.0"});
  openssl.Binary.push_back("libssl3t64");
  openssl.DependsSource.push_back("zlib");
  return {zlib, curl, openssl, record("xz", "5.4-1", {"public-domain", "GPL-2+"}), record("bash", "5.2-1", {"GPL-3+"}),
          zlib};
}

class InventoryFiles : public ::testing::Test {
protected:
  void SetUp() override {
    auto made = platform::TemporaryDirectory::create((fs::temp_directory_path() / "pkgledger-diff-XXXXXX").string());
    ASSERT_TRUE(made) << made.error().message;
    // The directory lives in an optional so SetUp can fill it after the fixture is constructed; a
    // failed create stops the test before any use.
    m_dir.emplace(std::move(*made));
  }
  // Writes the records in one form and reads them back as an inventory.
  Inventory roundTrip(const std::vector<sourceInfo>& records, const std::string& form) {
    const SbomSettings settings{smallList(), "debian", 1700000000};
    const std::string path = m_dir->path() + "/" + form;
    // JSON has its own encoder that takes no settings; the other forms go through encodeSbom with
    // the form name.
    std::ofstream(path) << (form == "json" ? encodeJson(records) : encodeSbom(records, form, settings));
    auto inventory = readInventory(path, m_list);
    // A failed read is reported and an empty inventory returned, so the test goes on and fails on
    // its own expectations.
    EXPECT_TRUE(inventory) << form << ": " << inventory.error().message;
    return inventory ? *inventory : Inventory{};
  }
  std::string path(const std::string& name) const { return m_dir->path() + "/" + name; }

  SpdxLicenseList m_list = smallList();

private:
  std::optional<platform::TemporaryDirectory> m_dir;
};

TEST_F(InventoryFiles, EveryFormReadsBackAsTheSameInventory) {
  const Inventory fromJson = roundTrip(oldRecords(), "json");
  EXPECT_EQ(fromJson.size(), 5u);
  const InventorySource& openssl = fromJson.at("openssl");
  EXPECT_EQ(openssl.version, "3.0-1");
  EXPECT_EQ(openssl.maintainer, "Team <team@example.org>");
  // Known identifiers come back unchanged. The unknown exception text becomes a LicenseRef term,
  // with "+" spelled "plus" and blanks turned into hyphens.
  EXPECT_EQ(openssl.licenseTerms, (std::set<std::string>{"Apache-2.0", "LicenseRef-GPL-2plus-with-OpenSSL-exception"}));
  EXPECT_EQ(openssl.binaries, (std::set<std::string>{"libssl3", "openssl-dev", "openssl1"}));
  // The source itself is dropped from its own dependency sources.
  EXPECT_EQ(openssl.dependencySources, std::set<std::string>{"glibc"});
  for (const char* form : {"spdx", "cyclonedx"}) {
    const Inventory other = roundTrip(oldRecords(), form);
    ASSERT_EQ(other.size(), fromJson.size()) << form;
    for (const auto& [name, source] : fromJson) {
      const InventorySource& read = other.at(name);
      EXPECT_EQ(read.version, source.version) << form << " " << name;
      EXPECT_EQ(read.maintainer, source.maintainer) << form << " " << name;
      EXPECT_EQ(read.licenseTerms, source.licenseTerms) << form << " " << name;
      EXPECT_EQ(read.binaries, source.binaries) << form << " " << name;
      EXPECT_EQ(read.dependencySources, source.dependencySources) << form << " " << name;
    }
  }
}

// Sources are listed by name in alphabetical order, each followed by lines for its licence,
// maintainer, binary and dependency-source changes. An added or deleted source is compared against
// an empty maintainer. zlib's terms differ only in form, so it shows just its version line.
TEST_F(InventoryFiles, ListsEachChangeOfEachSourceAndNothingForEqualTerms) {
  for (const char* form : {"json", "spdx", "cyclonedx"}) {
    const InventoryDiff diff = diffInventories(roundTrip(oldRecords(), form), roundTrip(newRecords(), "json"));
    EXPECT_EQ(diff.unchanged, 1u) << form;  // xz
    EXPECT_EQ(diffText(diff),
              "Add bash 5.2-1\n"
              "    licences added: GPL-3.0-or-later\n"
              "    maintainer:  -> Team <team@example.org>\n"
              "    binaries added: bash-dev, bash1\n"
              "    dependency sources added: glibc\n"
              "Downgrade curl 1:8.0-1 -> 8.1-1\n"
              "    maintainer: Team <team@example.org> -> Curl Team <curl@example.org>\n"
              "Change openssl 3.0-1\n"
              "    licences removed: LicenseRef-GPL-2plus-with-OpenSSL-exception\n"
              "    binaries added: libssl3t64\n"
              "    binaries removed: libssl3\n"
              "    dependency sources added: zlib\n"
              "Delete sed 4.9-1\n"
              "    licences removed: GPL-2.0-or-later\n"
              "    maintainer: Team <team@example.org> -> \n"
              "    binaries removed: sed-dev, sed1\n"
              "    dependency sources removed: glibc\n"
              // A choice written the other way round and "GPL-2.0+" are the same terms.
              "Upgrade zlib 1.9-1 -> 1.10-1\n"
              "6 sources: 1 added, 1 deleted, 1 upgraded, 1 downgraded, 1 changed, 1 unchanged\n")
        << form;
  }
}

TEST_F(InventoryFiles, JsonAndWorkbookHoldOneRowPerChangedSource) {
  const InventoryDiff diff = diffInventories(roundTrip(oldRecords(), "json"), roundTrip(newRecords(), "json"));
  const std::string text = diffJson(diff);
  // A second run on the same inputs must give the same JSON text.
  EXPECT_EQ(text, diffJson(diffInventories(roundTrip(oldRecords(), "json"), roundTrip(newRecords(), "json"))));
  const auto changes = nlohmann::json::parse(text);
  // Five rows, because unchanged xz gets none; the rows keep the text's source order, with zlib
  // last.
  ASSERT_EQ(changes.size(), 5u);
  // An unchanged maintainer is written as two empty strings, not as the maintainer itself.
  EXPECT_EQ(changes[4], nlohmann::json::parse(R"j({"Source":"zlib","Change":"Upgrade","OldVersion":"1.9-1",
      "NewVersion":"1.10-1","LicensesAdded":[],"LicensesRemoved":[],
      "OldMaintainer":"","NewMaintainer":"","BinariesAdded":[],"BinariesRemoved":[],
      "DependsSourceAdded":[],"DependsSourceRemoved":[]})j"));

  auto workbook = diffWorkbook(diff);
  ASSERT_TRUE(workbook) << workbook.error().message;
  // A single sheet named diff has a header row and then one row per change in the same order, so
  // sed is on row 5 and zlib on row 6.
  EXPECT_EQ(workbook->sheetNames(), Items{"diff"});
  EXPECT_EQ(*workbook->cellText("diff", "A1"), "source");
  EXPECT_EQ(*workbook->cellText("diff", "G1"), "maintainer");
  EXPECT_EQ(*workbook->cellText("diff", "A6"), "zlib");
  EXPECT_EQ(*workbook->cellText("diff", "H5"), "");  // sed: no binary added
  EXPECT_EQ(*workbook->cellText("diff", "I5"), "sed-dev, sed1");
  // The maintainer column holds the old and new values joined by " -> ".
  EXPECT_EQ(*workbook->cellText("diff", "G3"), "Team <team@example.org> -> Curl Team <curl@example.org>");
}

TEST_F(InventoryFiles, RefusesWhatNoInventoryIs) {
  const struct {
    std::string content;
    std::string complaint;
  } cases[] = {
      {"not json", "not JSON"},
      {"{\"a\": 1}", "neither"},
      {"\"text\"", "neither"},
  };
  // The error must name the file and say whether it was not JSON at all or JSON in neither known
  // form.
  for (const auto& c : cases) {
    std::ofstream(path("bad")) << c.content;
    const auto inventory = readInventory(path("bad"), m_list);
    ASSERT_FALSE(inventory) << c.content;
    EXPECT_NE(inventory.error().message.find(path("bad")), std::string::npos);
    EXPECT_NE(inventory.error().message.find(c.complaint), std::string::npos) << inventory.error().message;
  }
  // A missing file is refused too.
  EXPECT_FALSE(readInventory(path("missing"), m_list));
}

TEST(MaintainerOfSupplier, UndoesTheSpdxSupplierForm) {
  EXPECT_EQ(maintainerOfSupplier("Organization: Foo Team (foo@example.org)"), "Foo Team <foo@example.org>");
  EXPECT_EQ(maintainerOfSupplier("Organization: Foo (Debian) Team"), "Foo (Debian) Team");
  EXPECT_EQ(maintainerOfSupplier("NOASSERTION"), "");
}

}  // namespace
