# pkgledger: the inventory of the sample packages in all three forms, in
# demo/pkgledger. The list mixes a source name, a binary name (libfoo1 is
# built by libfoo), a name with a version after it and an unknown name.
demo_pkgledger() {
  local dir=$DEMO_DIR/pkgledger output
  rm -rf "$dir" && mkdir -p "$dir"
  (
    cd "$dir"
    export APT_CONFIG=$DEMO_APT_CONFIG
    printf 'libfoo\nlibfoo1\nbar\nbaz 3.2\nno-such-package\n' > list
    for output in yaml json xlsx; do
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
  )
  echo "  inventory in demo/pkgledger/report.{yaml,json,xlsx}"
}
