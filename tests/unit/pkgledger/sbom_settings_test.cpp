/*
 * Tests the inputs an SBOM run reads besides package records: the licence, exception and
 * deprecated lists from JSON files, the purl vendor from an override or os-release files, and the
 * creation time from SOURCE_DATE_EPOCH. It also fixes the helpers that format UTC times,
 * name-based UUIDs and Debian package URLs. A fixture writes each test file into a fresh temporary
 * directory and returns its path.
 */
#include "pkgledger/sbom_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "pkgledger/document_identity.h"
#include "pkgledger/package_url.h"
#include "platform/temporary_directory.h"

namespace {

class SbomFiles : public testing::Test {
protected:
  void SetUp() override {
    auto created = platform::TemporaryDirectory::create("/tmp/sbom-settings-test-XXXXXX");
    ASSERT_TRUE(created) << created.error().message;
    m_directory.emplace(std::move(*created));
  }

  // The full path lets cases pass the file straight to the loaders; the stream is closed at the
  // end of the statement.
  std::string write(const std::string& name, const std::string& content) {
    const std::string path = m_directory->path() + "/" + name;
    std::ofstream(path) << content;
    return path;
  }

  std::optional<platform::TemporaryDirectory> m_directory;
};

TEST_F(SbomFiles, LicenseListErrorsNameTheFileAndItsPackage) {
  const std::string licenses = write("licenses.json", R"(["MIT", "GPL-2.0-only"])");
  const std::string exceptions = write("exceptions.json", R"(["Font-exception-2.0"])");
  const std::string deprecated = write("deprecated.json", R"(["GPL-2.0"])");
  const auto list = loadSpdxLicenseList(licenses, exceptions, deprecated);
  ASSERT_TRUE(list) << list.error().message;
  // Lookups ignore case and return the list's spelling; a deprecated identifier is found only
  // through deprecatedLicense.
  EXPECT_EQ(list->license("mit"), "MIT");
  EXPECT_EQ(list->exception("FONT-exception-2.0"), "Font-exception-2.0");
  EXPECT_FALSE(list->license("GPL-2.0"));
  EXPECT_EQ(list->deprecatedLicense("gpl-2.0"), "GPL-2.0");

  const std::string missing = m_directory->path() + "/missing.json";
  const struct {
    std::string licenses;
    std::string exceptions;
    std::string deprecated;
    std::string expected;
  } cases[] = {
      {missing, exceptions, deprecated, "missing.json"},
      {licenses, missing, deprecated, "node-spdx-exceptions"},
      {licenses, exceptions, missing, "node-spdx-license-ids"},
      {write("object.json", R"({"MIT": 1})"), exceptions, deprecated, "not a JSON array"},
      {write("numbers.json", "[1, 2]"), exceptions, deprecated, "not a JSON array"},
      {write("empty.json", "[]"), exceptions, deprecated, "not a JSON array"},
      {write("truncated.json", R"(["MIT")"), exceptions, deprecated, "node-spdx-license-ids"},
      {m_directory->path(), exceptions, deprecated, "node-spdx-license-ids"},
  };
  for (const auto& c : cases) {
    const auto failed = loadSpdxLicenseList(c.licenses, c.exceptions, c.deprecated);
    ASSERT_FALSE(failed) << c.licenses;
    EXPECT_NE(failed.error().message.find(c.expected), std::string::npos) << failed.error().message;
  }
}

TEST_F(SbomFiles, VendorComesFromTheOverrideOrOsRelease) {
  const std::string debian = write("debian", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
  const std::string quoted = write("quoted", "ID=\"ubuntu\"\nID_LIKE=debian\n");
  const std::string noId = write("no-id", "NAME=Something\nVERSION_ID=1\n");
  const std::string missing = m_directory->path() + "/missing";

  // A null or empty override falls through to the paths, tried in order past a missing file, with
  // the quotes of the ID value removed; a non-empty override is used without reading any file.
  EXPECT_EQ(purlVendor(nullptr, {debian}).value_or(""), "debian");
  EXPECT_EQ(purlVendor("", {missing, quoted}).value_or(""), "ubuntu");
  EXPECT_EQ(purlVendor("mydistro", {missing}).value_or(""), "mydistro");

  const struct {
    const char* override;
    std::vector<std::string> paths;
    std::string expected;
  } failures[] = {
      {"My Distro", {debian}, "PKGLEDGER_PURL_VENDOR is not a vendor name: \"My Distro\""},
      {"deb/ian", {debian}, "not a vendor name"},
      {nullptr, {noId}, "names no vendor in an ID line; set PKGLEDGER_PURL_VENDOR"},
      {nullptr, {missing}, "missing: No such file or directory; set PKGLEDGER_PURL_VENDOR"},
  };
  // A blank or slash in an override is refused; a file without an ID line, or no readable file,
  // asks the user to set PKGLEDGER_PURL_VENDOR.
  for (const auto& c : failures) {
    const auto vendor = purlVendor(c.override, c.paths);
    ASSERT_FALSE(vendor) << *vendor;
    EXPECT_NE(vendor.error().message.find(c.expected), std::string::npos) << vendor.error().message;
  }
}

TEST(OsReleaseId, ReadsTheIdLineUnquoted) {
  EXPECT_EQ(osReleaseId("ID=debian\n"), "debian");
  // Single quotes are removed as well as double, and ID_LIKE is not taken for ID.
  EXPECT_EQ(osReleaseId("ID='linuxmint'"), "linuxmint");
  EXPECT_EQ(osReleaseId("ID_LIKE=debian\nVERSION_ID=\"12\"\n"), std::nullopt);
}

TEST(CreationTime, TakesSourceDateEpochOrNow) {
  // The second argument is the fallback time, used when the variable is unset or empty;
  // value_or(1) shows that "0" is accepted rather than failing.
  EXPECT_EQ(creationTime(nullptr, 42).value_or(0), 42);
  EXPECT_EQ(creationTime("", 42).value_or(0), 42);
  EXPECT_EQ(creationTime("1700000000", 42).value_or(0), 1700000000);
  EXPECT_EQ(creationTime("0", 42).value_or(1), 0);
  // Signs, exponents, letters, leading blanks, fractions, 253402300800 (one second past the last
  // time utcTimestamp is shown writing) and a number too large for 64 bits are all refused.
  for (const char* bad : {"-1", "1e9", "12a", " 1", "1.5", "253402300800", "99999999999999999999"}) {
    const auto time = creationTime(bad, 42);
    ASSERT_FALSE(time) << bad;
    EXPECT_NE(time.error().message.find("SOURCE_DATE_EPOCH"), std::string::npos);
  }
}

TEST(DocumentIdentity, WritesUtcTimesAndNameBasedUuids) {
  EXPECT_EQ(utcTimestamp(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(utcTimestamp(1700000000), "2023-11-14T22:13:20Z");
  EXPECT_EQ(utcTimestamp(253402300799), "9999-12-31T23:59:59Z");
  // Python's uuid.uuid5(uuid.NAMESPACE_URL, ...) gives the same.
  EXPECT_EQ(nameBasedUuid("https://example.org/a"), "77980eae-c343-5b01-9823-eb6ac1da021f");
  // An empty name still gives a UUID.
  EXPECT_EQ(nameBasedUuid(""), "1b4db7eb-4057-5ddf-91e0-36dec72071f5");
}

TEST(DebianPackageUrl, EncodesWhatThePurlRulesAsk) {
  EXPECT_EQ(debianPackageUrl("debian", "libfoo1", "1.0-1", "amd64"), "pkg:deb/debian/libfoo1@1.0-1?arch=amd64");
  // '+' becomes %2B in both name and version while ':' and '~' stay; an empty version drops the @
  // part, an empty architecture drops the qualifier, and a space becomes %20.
  EXPECT_EQ(debianPackageUrl("debian", "bar", "1:2.0+b1", "source"), "pkg:deb/debian/bar@1:2.0%2Bb1?arch=source");
  EXPECT_EQ(debianPackageUrl("ubuntu", "libstdc++6", "12.3.0-1ubuntu1~22.04", "amd64"),
            "pkg:deb/ubuntu/libstdc%2B%2B6@12.3.0-1ubuntu1~22.04?arch=amd64");
  EXPECT_EQ(debianPackageUrl("debian", "glibc", "", "source"), "pkg:deb/debian/glibc?arch=source");
  EXPECT_EQ(debianPackageUrl("debian", "odd name", "1:2", ""), "pkg:deb/debian/odd%20name@1:2");
}

}  // namespace
