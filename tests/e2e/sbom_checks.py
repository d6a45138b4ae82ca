"""Independent checks of the SBOM forms: the CycloneDX schema validator
(python3-jsonschema on the official schema files) and the rules that SPDX
2.3 sets for a document, which no installable validator checks."""

import json
import os
import re
import urllib.parse

import jsonschema

SPDX_LICENSE_IDS = "/usr/share/nodejs/spdx-license-ids/index.json"
SPDX_DEPRECATED_IDS = "/usr/share/nodejs/spdx-license-ids/deprecated.json"
SPDX_EXCEPTION_IDS = "/usr/share/nodejs/spdx-exceptions/index.json"

ID_STRING = r"[A-Za-z0-9.\-]+"
RELATIONSHIP_TYPES = {
    "DESCRIBES", "DESCRIBED_BY", "CONTAINS", "CONTAINED_BY", "DEPENDS_ON", "DEPENDENCY_OF",
    "GENERATED_FROM", "GENERATES", "DEV_DEPENDENCY_OF", "BUILD_DEPENDENCY_OF", "RUNTIME_DEPENDENCY_OF",
    "OTHER",
}
PURPOSES = {"APPLICATION", "FRAMEWORK", "LIBRARY", "CONTAINER", "OPERATING-SYSTEM", "DEVICE", "FIRMWARE",
            "SOURCE", "ARCHIVE", "FILE", "INSTALL", "OTHER"}


def spdxLists():
    """Returns the licence ids (current and deprecated, both valid) and the
    exception ids of the SPDX list as Debian installs it."""
    licenses = set()
    for path in (SPDX_LICENSE_IDS, SPDX_DEPRECATED_IDS):
        with open(path) as f:
            licenses.update(json.load(f))
    with open(SPDX_EXCEPTION_IDS) as f:
        exceptions = set(json.load(f))
    return licenses, exceptions


def parseLicenseExpression(text):
    """Parses an SPDX 2.3 licence expression; returns the licence ids (with a
    trailing + removed), exception ids and LicenseRefs it uses. Raises
    ValueError when it does not parse."""
    tokens = re.findall(r"\(|\)|[^\s()]+", text)
    if "".join(tokens) != re.sub(r"\s", "", text):
        raise ValueError("stray characters in %r" % text)
    found = {"licenses": [], "exceptions": [], "refs": []}
    pos = 0

    def peek():
        return tokens[pos] if pos < len(tokens) else None

    def take():
        nonlocal pos
        pos += 1
        return tokens[pos - 1]

    def simple():
        token = take() if peek() is not None else None
        if token is None or token in ("AND", "OR", "WITH", ")"):
            raise ValueError("licence expected in %r" % text)
        if token == "(":
            orExpression()
            if peek() != ")":
                raise ValueError("unclosed parenthesis in %r" % text)
            take()
            return
        if token.startswith("LicenseRef-"):
            if not re.fullmatch("LicenseRef-" + ID_STRING, token):
                raise ValueError("bad LicenseRef %r" % token)
            found["refs"].append(token)
        else:
            if not re.fullmatch(ID_STRING + r"\+?", token):
                raise ValueError("bad licence id %r" % token)
            found["licenses"].append(token.rstrip("+"))
        if peek() == "WITH":
            take()
            exception = take() if peek() is not None else ""
            if not re.fullmatch(ID_STRING, exception):
                raise ValueError("bad exception %r in %r" % (exception, text))
            found["exceptions"].append(exception)

    def andExpression():
        simple()
        while peek() == "AND":
            take()
            simple()

    def orExpression():
        andExpression()
        while peek() == "OR":
            take()
            andExpression()

    orExpression()
    if pos != len(tokens):
        raise ValueError("unexpected %r in %r" % (tokens[pos], text))
    return found


def spdxViolations(document):
    """Returns the SPDX 2.3 rules that the document breaks, as texts."""
    licenses, exceptions = spdxLists()
    problems = []

    def need(condition, text):
        if not condition:
            problems.append(text)

    need(document.get("spdxVersion") == "SPDX-2.3", "spdxVersion")
    need(document.get("dataLicense") == "CC0-1.0", "dataLicense")
    need(document.get("SPDXID") == "SPDXRef-DOCUMENT", "document SPDXID")
    need(isinstance(document.get("name"), str) and document["name"], "document name")
    namespace = document.get("documentNamespace", "")
    parsed = urllib.parse.urlparse(namespace)
    need(parsed.scheme and parsed.netloc and "#" not in namespace, "documentNamespace %r" % namespace)
    creation = document.get("creationInfo", {})
    need(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", creation.get("created", "")), "created")
    creators = creation.get("creators", [])
    need(creators and all(re.match(r"(Person|Organization|Tool): \S", c) for c in creators), "creators")

    ids = ["SPDXRef-DOCUMENT"]
    usedRefs = set()
    for package in document.get("packages", []):
        label = package.get("SPDXID", "?")
        ids.append(label)
        need(re.fullmatch("SPDXRef-" + ID_STRING, label), "%s: SPDXID" % label)
        need(isinstance(package.get("name"), str) and package["name"], "%s: name" % label)
        need("downloadLocation" in package, "%s: downloadLocation" % label)
        need(package.get("filesAnalyzed") is False, "%s: filesAnalyzed" % label)
        for field in ("packageVerificationCode", "hasFiles", "licenseInfoFromFiles"):
            need(field not in package, "%s: %s with files not analysed" % (label, field))
        supplier = package.get("supplier", "NOASSERTION")
        need(supplier == "NOASSERTION" or re.match(r"(Person|Organization): \S", supplier),
             "%s: supplier %r" % (label, supplier))
        need(package.get("primaryPackagePurpose", "OTHER") in PURPOSES, "%s: primaryPackagePurpose" % label)
        for field in ("licenseConcluded", "licenseDeclared"):
            value = package.get(field, "NOASSERTION")
            if value in ("NOASSERTION", "NONE"):
                continue
            try:
                found = parseLicenseExpression(value)
            except ValueError as error:
                problems.append("%s: %s: %s" % (label, field, error))
                continue
            for licence in found["licenses"]:
                need(licence in licenses, "%s: %s names %r, not on the SPDX list" % (label, field, licence))
            for exception in found["exceptions"]:
                need(exception in exceptions, "%s: %s names exception %r" % (label, field, exception))
            usedRefs.update(found["refs"])
        for ref in package.get("externalRefs", []):
            need(ref.get("referenceCategory") in ("SECURITY", "PACKAGE-MANAGER", "PERSISTENT-ID", "OTHER"),
                 "%s: referenceCategory" % label)
            if ref.get("referenceType") == "purl":
                need(ref.get("referenceCategory") == "PACKAGE-MANAGER", "%s: purl category" % label)
                need(re.fullmatch(r"pkg:[a-z][a-z0-9.+-]*/[^\s]+", ref.get("referenceLocator", "")),
                     "%s: purl %r" % (label, ref.get("referenceLocator")))
    need(len(ids) == len(set(ids)), "SPDXIDs are not unique")

    declared = {}
    for info in document.get("hasExtractedLicensingInfos", []):
        licenseId = info.get("licenseId", "")
        need(re.fullmatch("LicenseRef-" + ID_STRING, licenseId), "licenseId %r" % licenseId)
        need(licenseId not in declared, "%s declared twice" % licenseId)
        need(isinstance(info.get("extractedText"), str) and info["extractedText"], "%s: no text" % licenseId)
        declared[licenseId] = info
    for ref in sorted(usedRefs - set(declared)):
        problems.append("%s used but not declared" % ref)
    for ref in sorted(set(declared) - usedRefs):
        problems.append("%s declared but not used" % ref)

    describes = 0
    for relationship in document.get("relationships", []):
        kind = relationship.get("relationshipType")
        need(kind in RELATIONSHIP_TYPES, "relationship type %r" % kind)
        for end in ("spdxElementId", "relatedSpdxElement"):
            need(relationship.get(end) in ids, "relationship names %r, no element" % relationship.get(end))
        describes += kind == "DESCRIBES" and relationship.get("spdxElementId") == "SPDXRef-DOCUMENT"
    need(describes > 0 or not document.get("packages"), "the document describes nothing")
    return problems


def _knownBugFreeValidator():
    # jsonschema 4.10 (Debian 12) sorts surplus array items to word its error
    # message, which raises TypeError for objects; the verdict does not
    # depend on the message, so word it without sorting.
    validators = getattr(jsonschema, "_validators", None)
    if validators is not None and hasattr(validators, "extras_msg"):
        def extrasMessage(extras):
            return ", ".join(repr(extra) for extra in extras), "was" if len(extras) == 1 else "were"
        validators.extras_msg = extrasMessage


def cycloneDxErrors(bom, schemaDir):
    """Validates a BOM against the CycloneDX 1.5 JSON schema in schemaDir and
    the schemas it references; returns the error texts."""
    _knownBugFreeValidator()
    store = {}
    main = None
    for name in sorted(os.listdir(schemaDir)):
        if not name.endswith(".schema.json"):
            continue
        with open(os.path.join(schemaDir, name)) as f:
            schema = json.load(f)
        store[schema["$id"]] = schema
        store[urllib.parse.urljoin(schema["$id"], name)] = schema  # as the main schema's $ref names it
        if name.startswith("bom-1.5."):
            main = schema
    if main is None:
        raise FileNotFoundError("no bom-1.5 schema in %s" % schemaDir)
    resolver = jsonschema.RefResolver.from_schema(main, store=store)
    formats = getattr(jsonschema, "draft7_format_checker", None) or jsonschema.Draft7Validator.FORMAT_CHECKER
    validator = jsonschema.Draft7Validator(main, resolver=resolver, format_checker=formats)
    return ["%s: %s" % ("/".join(str(p) for p in error.absolute_path), error.message[:300])
            for error in validator.iter_errors(bom)]
