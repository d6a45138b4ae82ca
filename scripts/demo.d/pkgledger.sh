# pkgledger: the inventory of the sample packages in all five forms (the
# SBOMs with a fixed creation time, so reruns give the same bytes), in
# demo/pkgledger. The list mixes a source name, a binary name (libfoo1 is
# built by libfoo), a name with a version after it and an unknown name.
demo_pkgledger() {
  local dir=$DEMO_DIR/pkgledger output
  rm -rf "$dir" && mkdir -p "$dir"
  (
    cd "$dir"
    export APT_CONFIG=$DEMO_APT_CONFIG SOURCE_DATE_EPOCH=1700000000
    printf 'libfoo\nlibfoo1\nbar\nbaz 3.2\nno-such-package\n' > list
    for output in yaml json xlsx spdx cyclonedx; do
      echo "-- pkgledger -filename list -output $output"
      "$KIT_BIN/pkgledger" -filename list -output "$output"
    done
    echo "-- report.yaml"
    cat report.yaml
    echo "-- report.json"
    cat report.json
    echo
    echo "-- report.xlsx"
    /usr/bin/python3 - <<'PY'
import openpyxl
sheet = openpyxl.load_workbook("report.xlsx")["Sheet1"]
for row in sheet.iter_rows(values_only=True):
    print("    " + " | ".join(v or "" for v in row))
PY
    echo "-- report.spdx.json and report.cdx.json: package URL, declared licence"
    /usr/bin/python3 - <<'PY'
import json
spdx = json.load(open("report.spdx.json"))
for package in spdx["packages"]:
    purl = next(r["referenceLocator"] for r in package["externalRefs"] if r["referenceType"] == "purl")
    print("    %-50s %s" % (purl, package["licenseDeclared"]))
for info in spdx.get("hasExtractedLicensingInfos", []):
    print("    %s: %r" % (info["licenseId"], info["extractedText"]))
cdx = json.load(open("report.cdx.json"))
print("    CycloneDX: %d components, %d dependency entries" % (len(cdx["components"]), len(cdx["dependencies"])))
PY
  )
  echo "  inventory in demo/pkgledger/report.{yaml,json,xlsx,spdx.json,cdx.json}"
}
