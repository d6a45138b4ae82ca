"""pkgledger's SBOM forms on the test world: the SPDX 2.3 document against
the rules of SPDX 2.3, the CycloneDX 1.5 BOM against the official schema
with python3-jsonschema, and what both say about the world's packages."""

import json
import os
import re
import urllib.parse

import pkgledger_test
from sbom_checks import cycloneDxErrors, parseLicenseExpression, spdxViolations

SCHEMA_DIR = os.environ.get("KIT_CYCLONEDX_SCHEMA_DIR", "")
EPOCH = "1700000000"  # 2023-11-14T22:13:20Z

# libfoo twice (as a source and as a binary), an unknown name and baz, which
# depends on libfoo; libfoo depends on bar, which the list does not name.
WORLD_LIST = "libfoo\nlibfoo1\nnosuch-package\nbaz 3.2\n"


def purlOf(element):
    for ref in element.get("externalRefs", []):
        if ref["referenceType"] == "purl":
            return ref["referenceLocator"]
    return element.get("purl")


def expectedPurl(vendor, name, version, arch):
    purl = "pkg:deb/%s/%s" % (vendor, urllib.parse.quote(name, safe=""))
    if version:
        purl += "@" + urllib.parse.quote(version, safe=":")
    return purl + ("?arch=" + arch if arch else "")


class SbomTestCase(pkgledger_test.PkgledgerTestCase):
    def setUp(self):
        super().setUp()
        self.env = dict(self.apt_env().env, SOURCE_DATE_EPOCH=EPOCH)
        self.env.pop("PKGLEDGER_PURL_VENDOR", None)

    def sbom(self, output, listContent=WORLD_LIST, **extraEnv):
        self.writeList(listContent)
        proc = self.pkgledger("-filename", "list", "-output", output, env=dict(self.env, **extraEnv))
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(proc.stdout, "")
        name = {"spdx": "report.spdx.json", "cyclonedx": "report.cdx.json"}[output]
        self.assertEqual([n for n in os.listdir(self.scratch) if n.startswith("report")], [name])
        with open(os.path.join(self.scratch, name), "rb") as f:
            raw = f.read()
        os.remove(os.path.join(self.scratch, name))
        return raw


class SpdxTest(SbomTestCase):
    def test_the_document_keeps_the_spdx_rules_and_describes_the_world(self):
        document = json.loads(self.sbom("spdx"))
        self.assertEqual(spdxViolations(document), [])
        self.assertEqual(document["creationInfo"]["created"], "2023-11-14T22:13:20Z")
        byId = {p["SPDXID"]: p for p in document["packages"]}
        byName = {}
        for package in document["packages"]:
            byName.setdefault(package["name"], []).append(package)
        relations = {(r["spdxElementId"], r["relationshipType"], r["relatedSpdxElement"])
                     for r in document["relationships"]}

        # libfoo once although listed twice; the unknown name adds nothing.
        [libfoo] = [p for p in byName["libfoo"] if p["primaryPackagePurpose"] == "SOURCE"]
        [bazSource] = [p for p in byName["baz"] if p["primaryPackagePurpose"] == "SOURCE"]
        described = {to for frm, kind, to in relations if kind == "DESCRIBES"}
        self.assertEqual(described, {libfoo["SPDXID"], bazSource["SPDXID"]})
        version = libfoo["versionInfo"]
        self.assertEqual(version, pkgledger_test.LIBFOO_VERSION)
        self.assertEqual(purlOf(libfoo), expectedPurl("debian", "libfoo", version, "source"))
        self.assertEqual(libfoo["supplier"], "Organization: Foo Maintainer (foo@example.org)")
        self.assertEqual(libfoo["homepage"], "https://example.org/libfoo")

        # Every binary of the source's version, generated from it.
        for name, arch in (("libfoo1", "amd64"), ("libfoo-dev", "amd64"), ("foo-common", "all"),
                           ("libfoo-doc", "all")):
            [binary] = byName[name]
            self.assertEqual(binary["versionInfo"], version, name)
            self.assertEqual(purlOf(binary), expectedPurl("debian", name, version, arch))
            self.assertIn((binary["SPDXID"], "GENERATED_FROM", libfoo["SPDXID"]), relations)
            self.assertEqual(binary["licenseDeclared"], libfoo["licenseDeclared"])
        [bazBinary] = [p for p in byName["baz"] if p["primaryPackagePurpose"] == "INSTALL"]
        self.assertEqual(purlOf(bazBinary), "pkg:deb/debian/baz@3.2%2Bb1?arch=amd64")  # the binNMU

        # Sources depend on the sources of their dependencies: baz on the
        # listed libfoo, libfoo on bar, which gets an element of its own at
        # the version its dependency libbar2's newest binary names.
        [bar] = byName["bar"]
        self.assertEqual(purlOf(bar), "pkg:deb/debian/bar@1:2.1?arch=source")
        self.assertEqual(bar["licenseDeclared"], "NOASSERTION")
        dependsOn = {(byId[frm]["name"], byId[to]["name"]) for frm, kind, to in relations if kind == "DEPENDS_ON"}
        self.assertEqual(dependsOn, {("baz", "libfoo"), ("libfoo", "bar")})

        # The copyright files' names as SPDX expressions; the OpenSSL
        # exception is on no SPDX list, so that licence stays as written.
        terms = parseLicenseExpression(libfoo["licenseDeclared"])
        self.assertEqual(set(terms["licenses"]), {"LGPL-2.1-or-later", "MIT", "LGPL-2.1-only", "GPL-3.0-only"})
        [openssl] = terms["refs"]
        [extracted] = [e for e in document["hasExtractedLicensingInfos"] if e["licenseId"] == openssl]
        self.assertEqual(extracted["extractedText"], "GPL-2+ with OpenSSL exception")
        self.assertEqual(bazSource["licenseDeclared"], "Apache-2.0")

    def test_an_epoch_stays_in_the_version_and_the_vendor_can_be_overridden(self):
        document = json.loads(self.sbom("spdx", "bar\n", PKGLEDGER_PURL_VENDOR="exampleos"))
        self.assertEqual(spdxViolations(document), [])
        [source] = [p for p in document["packages"] if p["primaryPackagePurpose"] == "SOURCE"]
        self.assertRegex(source["versionInfo"], r"^1:2\.\d$")
        self.assertEqual(purlOf(source), "pkg:deb/exampleos/bar@%s?arch=source" % source["versionInfo"])
        for package in document["packages"]:
            self.assertTrue(purlOf(package).startswith("pkg:deb/exampleos/"), purlOf(package))


class CycloneDxTest(SbomTestCase):
    def test_the_bom_validates_against_the_official_schema(self):
        # No skipping: a machine without the schemas fails here, loudly.
        self.assertTrue(SCHEMA_DIR and os.path.isdir(SCHEMA_DIR),
                        "CycloneDX schemas missing (%r): run scripts/install-deps" % SCHEMA_DIR)
        bom = json.loads(self.sbom("cyclonedx"))
        self.assertEqual(cycloneDxErrors(bom, SCHEMA_DIR), [])
        self.assertEqual(bom["metadata"]["timestamp"], "2023-11-14T22:13:20Z")

        # The same packages as the SPDX document, with the same URLs.
        spdx = json.loads(self.sbom("spdx"))
        self.assertEqual([c["purl"] for c in bom["components"]], [purlOf(p) for p in spdx["packages"]])

        byName = {}
        for component in bom["components"]:
            byName.setdefault(component["name"], []).append(component)
        libfoo = next(c for c in byName["libfoo"] if c["purl"].endswith("?arch=source"))
        # One name maps to no listed licence, so every name is its own entry.
        entries = [entry["license"] for entry in libfoo["licenses"]]
        self.assertIn({"name": "GPL-2+ with OpenSSL exception"}, entries)
        self.assertIn({"id": "LGPL-2.1-or-later"}, entries)
        baz = next(c for c in byName["baz"] if c["purl"].endswith("?arch=source"))
        self.assertEqual(baz["licenses"], [{"license": {"id": "Apache-2.0"}}])
        [libfoo1] = byName["libfoo1"]
        self.assertEqual(libfoo1["pedigree"]["ancestors"][0]["purl"], libfoo["purl"])
        refs = {c["bom-ref"]: c["name"] for c in bom["components"]}
        self.assertEqual(sorted((refs[d["ref"]], sorted(refs[t] for t in d["dependsOn"])) for d in bom["dependencies"]),
                         [("baz", ["libfoo"]), ("libfoo", ["bar"])])


class ReproducibilityTest(SbomTestCase):
    def test_same_input_same_bytes_and_the_time_moves_only_time_and_identity(self):
        for output, volatile in (("spdx", ("documentNamespace", "created")),
                                 ("cyclonedx", ("serialNumber", "timestamp"))):
            with self.subTest(output=output):
                first = self.sbom(output)
                self.assertEqual(self.sbom(output), first)
                later = self.sbom(output, SOURCE_DATE_EPOCH="1800000000")
                self.assertNotEqual(later, first)
                pattern = re.compile(r'"(%s)":"[^"]*"' % "|".join(volatile))
                self.assertEqual(pattern.sub("", later.decode()), pattern.sub("", first.decode()))


class SettingsTest(pkgledger_test.PkgledgerTestCase):
    """Bad settings stop the run before any package is looked up."""

    def test_bad_settings_are_one_error_line_and_no_report(self):
        self.writeList("libfoo\n")
        cases = [
            ({"PKGLEDGER_PURL_VENDOR": "Example OS"}, 'PKGLEDGER_PURL_VENDOR is not a vendor name: "Example OS"'),
            ({"SOURCE_DATE_EPOCH": "yesterday"}, 'SOURCE_DATE_EPOCH is not a number of seconds since 1970: '
                                                 '"yesterday"'),
        ]
        for output in ("spdx", "cyclonedx"):
            for extra, message in cases:
                with self.subTest(output=output, setting=extra):
                    env = dict(os.environ, **extra)
                    proc = self.pkgledger("-filename", "list", "-output", output, env=env)
                    self.assertEqual(proc.returncode, 1)
                    self.assertEqual(proc.stdout, "")
                    self.assertRegex(proc.stderr, "^" + pkgledger_test.LOG_PREFIX + re.escape(message) + "[^\n]*\n$")
                    self.assertEqual(sorted(os.listdir(self.scratch)), ["list"])
