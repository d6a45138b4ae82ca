# surfscan: the API check of the sample library between its two versions, in
# demo/surfscan-api, then its report.
demo_surfscan() {
  local dir=$DEMO_DIR/surfscan-api
  rm -rf "$dir" && mkdir -p "$dir"
  (
    cd "$dir"
    export APT_CONFIG=$DEMO_APT_CONFIG
    # A check that fails makes surfscan exit 1; the demo shows it and goes on.
    "$KIT_BIN/surfscan" -pkgname libfoo -oldversion 1.0-1 -newversion 1.1-1 || true
    "$KIT_BIN/surfscan" -pkgname bar -oldversion 1:2.0 -newversion 1:2.1 || true
    for report in report/api/*.txt; do
      echo "-- $report"
      sed 's/^/    /' "$report"
    done
  )
  echo "  reports in demo/surfscan-api/report, API documents in demo/surfscan-api/sources/*/*/debian/api.json"
}
