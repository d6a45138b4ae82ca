#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "pkgledger/cyclonedx_bom.h"
#include "pkgledger/report.h"
#include "pkgledger/sbom_model.h"
#include "pkgledger/spdx_document.h"

namespace {

using nlohmann::json;

// Five licences and one exception are enough to map every sample name except public-domain, which
// must become a LicenseRef.
SpdxLicenseList smallList() {
  return SpdxLicenseList({"MIT", "GPL-2.0-only", "GPL-2.0-or-later", "Apache-2.0", "Artistic-1.0-Perl"},
                         {"Font-exception-2.0"});
}

// libfoo twice (a source and one of its binaries listed), a failed lookup,
// and baz, which depends back on libfoo; libfoo depends on itself, on baz and
// on bar, which the list does not name.
std::vector<sourceInfo> sampleRecords() {
  sourceInfo libfoo;
  libfoo.SourceName = "libfoo";
  libfoo.Version = "1.0-1";
  libfoo.Binary = {"libfoo1", "libfoo-dev", "libfoo-udeb"};
  // Only two of the three binaries have a stanza, so libfoo-udeb gets an element without version
  // or architecture.
  libfoo.BinaryPackages = {{"libfoo1", "1.0-1", "amd64"}, {"libfoo-dev", "1.0-1", "amd64"}};
  libfoo.Maintainer = "Foo Team <foo@example.org>";
  libfoo.Homepage = "https://example.org/libfoo";
  libfoo.DependsSource = {"libfoo", "bar", "baz"};
  // A carriage return, a blank name, two spellings of GPL-2.0-or-later and a choice test trimming,
  // skipping and de-duplication.
  libfoo.Licenses = {"GPL-2+", "Expat", "public-domain\r", "GPL-2.0+", "", "GPL-2 or Artistic"};

  sourceInfo baz;
  baz.SourceName = "baz";
  baz.Version = "3.2";
  baz.Binary = {"baz", "libbaz++1"};
  baz.BinaryPackages = {{"baz", "3.2+b1", "amd64"}};
  baz.DependsSource = {"libfoo"};
  baz.Licenses = {"Apache-2.0", "GPL-2 or Artistic"};
  // The repeated libfoo adds no element and the empty record gives none, as the expected ids show.
  return {libfoo, libfoo, sourceInfo{}, baz};
}

std::vector<std::string> packageIds(const SbomModel& model) {
  std::vector<std::string> ids;
  for (const SbomPackage& package : model.packages) {
    ids.push_back(package.id);
  }
  return ids;
}

TEST(BuildSbomModel, MakesOneElementPerPackageAndTheRelationsBetweenThem) {
  const SpdxLicenseList list = smallList();
  const SbomModel model = buildSbomModel(sampleRecords(), "debian", list);
  // Each source is followed by its binaries, '+' becomes "plus" in ids, and bar, known only as a
  // dependency, is added last.
  EXPECT_EQ(packageIds(model),
            (std::vector<std::string>{"Source-libfoo-1.0-1", "Binary-libfoo1-1.0-1-amd64",
                                      "Binary-libfoo-dev-1.0-1-amd64", "Binary-libfoo-udeb", "Source-baz-3.2",
                                      "Binary-baz-3.2plusb1-amd64", "Binary-libbazplusplus1", "Source-bar"}));
  // Indices of the two sources from the records; binaries and bar are not described.
  EXPECT_EQ(model.described, (std::vector<std::size_t>{0, 4}));
  EXPECT_EQ(model.packages[0].purl, "pkg:deb/debian/libfoo@1.0-1?arch=source");
  EXPECT_EQ(model.packages[3].purl, "pkg:deb/debian/libfoo-udeb");  // no stanza of this version
  // In a purl the '+' of a version is percent-encoded as %2B, where the id spells it "plus".
  EXPECT_EQ(model.packages[5].purl, "pkg:deb/debian/baz@3.2%2Bb1?arch=amd64");
  // bar has no version, so its purl has no @ part but keeps arch=source.
  EXPECT_EQ(model.packages[7].purl, "pkg:deb/debian/bar?arch=source");
  EXPECT_EQ(model.packages[7].kind, SbomPackageKind::DependencySource);
  EXPECT_EQ(model.packages[1].supplierName, "Foo Team");
  EXPECT_EQ(model.packages[1].supplierEmail, "foo@example.org");

  std::vector<std::tuple<std::size_t, SbomRelation, std::size_t>> relations;
  for (const SbomRelationship& r : model.relationships) {
    relations.emplace_back(r.from, r.relation, r.to);
  }
  using R = SbomRelation;
  // GeneratedFrom links come first, then DependsOn from libfoo to bar and baz in DependsSource
  // order, and from baz back to libfoo; libfoo's dependency on itself gives no relation.
  EXPECT_EQ(relations, (decltype(relations){{1, R::GeneratedFrom, 0},
                                            {2, R::GeneratedFrom, 0},
                                            {3, R::GeneratedFrom, 0},
                                            {5, R::GeneratedFrom, 4},
                                            {6, R::GeneratedFrom, 4},
                                            {0, R::DependsOn, 7},
                                            {0, R::DependsOn, 4},
                                            {4, R::DependsOn, 0}}));
  // Equal expressions count once; the blank name is no licence.
  EXPECT_EQ(declaredLicense(model.packages[0]),
            "GPL-2.0-or-later AND MIT AND LicenseRef-public-domain AND (GPL-2.0-only OR Artistic-1.0-Perl)");
  // Index 6 is libbaz++1, a binary with no stanza, yet it carries baz's declared licence.
  EXPECT_EQ(declaredLicense(model.packages[6]), "Apache-2.0 AND (GPL-2.0-only OR Artistic-1.0-Perl)");
  // bar comes only from a dependency name and has no licences.
  EXPECT_EQ(declaredLicense(model.packages[7]), "");
}

TEST(EncodeSpdx, WritesPackagesRelationshipsAndDeclaredLicenseRefs) {
  const SpdxLicenseList list = smallList();
  // Time and UUID are passed in, so the namespace and created fields below are fixed strings.
  const json document = json::parse(encodeSpdx(buildSbomModel(sampleRecords(), "debian", list), "2023-11-14T22:13:20Z",
                                               "77980eae-c343-5b01-9823-eb6ac1da021f"));
  EXPECT_EQ(document["documentNamespace"],
            "https://spdx.org/spdxdocs/pkgledger-inventory-77980eae-c343-5b01-9823-eb6ac1da021f");
  EXPECT_EQ(document["creationInfo"]["created"], "2023-11-14T22:13:20Z");
  const json& packages = document["packages"];
  ASSERT_EQ(packages.size(), 8u);
  EXPECT_EQ(packages[0]["supplier"], "Organization: Foo Team (foo@example.org)");
  EXPECT_EQ(packages[0]["primaryPackagePurpose"], "SOURCE");
  // Each non-blank name is listed with its expression in record order, the carriage return
  // trimmed; GPL-2+ and GPL-2.0+ both appear although they map alike.
  EXPECT_EQ(packages[0]["licenseComments"],
            "Licence names of the Debian copyright files and their SPDX expressions:\n"
            "GPL-2+: GPL-2.0-or-later\nExpat: MIT\npublic-domain: LicenseRef-public-domain\n"
            "GPL-2.0+: GPL-2.0-or-later\nGPL-2 or Artistic: GPL-2.0-only OR Artistic-1.0-Perl");
  // A binary repeats its source's licenseDeclared.
  EXPECT_EQ(packages[1]["licenseDeclared"], packages[0]["licenseDeclared"]);
  EXPECT_EQ(packages[1]["primaryPackagePurpose"], "INSTALL");
  // libfoo-udeb has no known version, so versionInfo is left out rather than written empty.
  EXPECT_FALSE(packages[3].contains("versionInfo"));
  // baz has no Maintainer, so its supplier is NOASSERTION.
  EXPECT_EQ(packages[4]["supplier"], "NOASSERTION");
  // bar, with no licences, is NOASSERTION and carries a comment.
  EXPECT_EQ(packages[7]["licenseDeclared"], "NOASSERTION");
  EXPECT_TRUE(packages[7].contains("comment"));
  for (const json& package : packages) {
    EXPECT_EQ(package["filesAnalyzed"], false);
    EXPECT_FALSE(package.contains("packageVerificationCode"));
    EXPECT_EQ(package["externalRefs"][0]["referenceType"], "purl");
  }
  const json& relationships = document["relationships"];
  // Two DESCRIBES entries for the described sources come first, then the model's eight relations,
  // so index 2 is the first GENERATED_FROM and index 9 the last DEPENDS_ON.
  ASSERT_EQ(relationships.size(), 10u);
  EXPECT_EQ(relationships[0], json({{"spdxElementId", "SPDXRef-DOCUMENT"},
                                    {"relationshipType", "DESCRIBES"},
                                    {"relatedSpdxElement", "SPDXRef-Source-libfoo-1.0-1"}}));
  EXPECT_EQ(relationships[2]["relationshipType"], "GENERATED_FROM");
  EXPECT_EQ(relationships[9]["relationshipType"], "DEPENDS_ON");
  // Only public-domain needs an extracted licence; its text is the name without the carriage
  // return.
  EXPECT_EQ(document["hasExtractedLicensingInfos"].size(), 1u);
  EXPECT_EQ(document["hasExtractedLicensingInfos"][0]["licenseId"], "LicenseRef-public-domain");
  EXPECT_EQ(document["hasExtractedLicensingInfos"][0]["extractedText"], "public-domain");
}

TEST(EncodeCycloneDx, WritesOneExpressionOrOneEntryPerName) {
  const SpdxLicenseList list = smallList();
  const json bom = json::parse(encodeCycloneDx(buildSbomModel(sampleRecords(), "debian", list), "2023-11-14T22:13:20Z",
                                               "77980eae-c343-5b01-9823-eb6ac1da021f"));
  EXPECT_EQ(bom["serialNumber"], "urn:uuid:77980eae-c343-5b01-9823-eb6ac1da021f");
  const json& components = bom["components"];
  // For libfoo, where public-domain maps to no listed licence, each distinct term is its own
  // entry, an id for a listed identifier and a name for the rest; GPL-2.0-or-later still appears
  // once.
  ASSERT_EQ(components.size(), 8u);
  // A name with no listed licence: every name its own entry.
  EXPECT_EQ(components[0]["licenses"], json::parse(R"j([{"license":{"id":"GPL-2.0-or-later"}},
      {"license":{"id":"MIT"}}, {"license":{"name":"public-domain"}},
      {"license":{"name":"GPL-2.0-only OR Artistic-1.0-Perl"}}])j"));
  // Every name mapped: one expression.
  EXPECT_EQ(components[4]["licenses"],
            json::parse(R"j([{"expression":"Apache-2.0 AND (GPL-2.0-only OR Artistic-1.0-Perl)"}])j"));
  // bar has no licences, so the key is absent.
  EXPECT_FALSE(components[7].contains("licenses"));
  EXPECT_FALSE(components[4].contains("supplier"));
  // A binary names its source as a pedigree ancestor by purl.
  EXPECT_EQ(components[1]["pedigree"]["ancestors"][0]["purl"], "pkg:deb/debian/libfoo@1.0-1?arch=source");
  // Only libfoo and baz, the elements with DependsOn relations, get entries, each listing the ids
  // of its targets in relation order.
  EXPECT_EQ(bom["dependencies"], json::parse(R"j([
      {"ref":"Source-libfoo-1.0-1","dependsOn":["Source-bar","Source-baz-3.2"]},
      {"ref":"Source-baz-3.2","dependsOn":["Source-libfoo-1.0-1"]}])j"));

  sourceInfo single;
  single.SourceName = "mit-only";
  single.Licenses = {"Expat", "MIT"};
  // Expat and MIT both map to MIT and count once; a single listed term is written as an id entry,
  // not as an expression.
  const json alone = json::parse(encodeCycloneDx(buildSbomModel({single}, "debian", list), "", ""));
  EXPECT_EQ(alone["components"][0]["licenses"], json::parse(R"j([{"license":{"id":"MIT"}}])j"));
}

TEST(EncodeSbom, GivesUdebsTheirPlaceTypeAndVersionAndEachLicenceTermOnce) {
  sourceInfo zlib;
  zlib.SourceName = "zlib";
  zlib.Version = "1:1.3.dfsg-3.1";
  zlib.Binary = {"zlib1g", "zlib1g-udeb", "lib32z1"};
  zlib.BinaryPackages = {{"zlib1g", "1:1.3.dfsg-3.1+b1", "amd64", "deb"},
                         {"zlib1g-udeb", "1:1.3.dfsg-3.1", "amd64", "udeb"},
                         {"lib32z1", "1:1.3.dfsg-3.1", "amd64", "deb"}};
  zlib.Licenses = {"GPL-2+", "GPL-2+ and Expat", "Expat", "GPL-2 or Artistic"};
  const SpdxLicenseList list = smallList();
  const SbomModel model = buildSbomModel({zlib}, "debian", list);
  // "GPL-2+ and Expat" splits into terms already seen, so each term appears once.
  EXPECT_EQ(declaredLicense(model.packages[0]), "GPL-2.0-or-later AND MIT AND (GPL-2.0-only OR Artistic-1.0-Perl)");

  const json bom = json::parse(encodeCycloneDx(model, "", ""));
  const json& udeb = bom["components"][2];
  EXPECT_EQ(udeb["name"], "zlib1g-udeb");
  EXPECT_EQ(udeb["version"], "1:1.3.dfsg-3.1");
  // The udeb keeps its stanza's version and architecture; the epoch's colon is not encoded.
  EXPECT_EQ(udeb["purl"], "pkg:deb/debian/zlib1g-udeb@1:1.3.dfsg-3.1?arch=amd64");
  EXPECT_EQ(udeb["properties"], json::parse(R"j([{"name":"debian:package-type","value":"udeb"}])j"));
  // A deb binary gets no properties.
  EXPECT_FALSE(bom["components"][1].contains("properties"));
  EXPECT_EQ(bom["components"][0]["licenses"],
            json::parse(R"j([{"expression":"GPL-2.0-or-later AND MIT AND (GPL-2.0-only OR Artistic-1.0-Perl)"}])j"));

  const json document = json::parse(encodeSpdx(model, "", ""));
  EXPECT_EQ(document["packages"][2]["versionInfo"], "1:1.3.dfsg-3.1");
  EXPECT_EQ(document["packages"][2]["comment"], "A udeb: a binary package of the Debian installer.");
  EXPECT_FALSE(document["packages"][1].contains("comment"));
}

TEST(EncodeSbom, SameRecordsAndTimeGiveTheSameBytes) {
  // Settings hold the list, vendor and creation time in seconds; 1700000000 is written as
  // 2023-11-14T22:13:20Z.
  const SbomSettings settings{smallList(), "debian", 1700000000};
  SbomSettings later = settings;
  later.created = 1700000001;
  std::vector<sourceInfo> other = sampleRecords();
  other[0].Version = "1.0-2";
  for (const char* output : {"spdx", "cyclonedx"}) {
    const std::string first = encodeSbom(sampleRecords(), output, settings);
    EXPECT_EQ(first, encodeSbom(sampleRecords(), output, settings)) << output;
    EXPECT_NE(first.find("2023-11-14T22:13:20Z"), std::string::npos);
    const auto uuidOf = [](const std::string& text) {
      const json document = json::parse(text);
      const std::string field =
          document.contains("serialNumber") ? document["serialNumber"] : document["documentNamespace"];
      return field.substr(field.size() - 36);
    };
    // A later time or a changed version each give a different UUID, so both feed into it.
    EXPECT_NE(uuidOf(first), uuidOf(encodeSbom(sampleRecords(), output, later))) << output;
    EXPECT_NE(uuidOf(first), uuidOf(encodeSbom(other, output, settings))) << output;
  }
}

}  // namespace
