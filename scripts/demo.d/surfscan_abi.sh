# surfscan: the API and ABI checks of the sample library, then the check
# workbook, all in demo/surfscan.
demo_surfscan_abi() {
  local dir=$DEMO_DIR/surfscan
  rm -rf "$dir" && mkdir -p "$dir"
  (
    cd "$dir"
    export APT_CONFIG=$DEMO_APT_CONFIG
    # A check that fails makes surfscan exit 1; the demo shows it and goes on.
    "$KIT_BIN/surfscan" -pkgname libfoo -oldversion 1.0-1 -newversion 1.1-1 || true
    "$KIT_BIN/surfscan" -mode abi -pkgname libfoo1 -oldversion 1.0-1 -newversion 1.1-1 || true
    "$KIT_BIN/surfscan" -mode abi -pkgname bar-utils -oldversion 1:2.0 -newversion 1:2.1 || true
    "$KIT_BIN/surfscan" -xlsx https://reports.example.org/daily/report
    /usr/bin/python3 - <<'PY'
import openpyxl
book = openpyxl.load_workbook("api检查报告.xlsx")
for sheet in book:
    print("  sheet %s" % sheet.title)
    for row in sheet.iter_rows(min_row=3, values_only=True):
        print("    " + " | ".join(v for v in row if v))
PY
  )
  echo "  reports in demo/surfscan/report, workbook demo/surfscan/api检查报告.xlsx"
}
