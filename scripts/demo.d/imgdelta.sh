# imgdelta: lists and diffs the sample images, then builds the image workbook
# over several runs, all in demo/imgdelta.
demo_imgdelta() {
  local dir=$DEMO_DIR/imgdelta tests
  tests=$(pwd)/tests
  rm -rf "$dir" && mkdir -p "$dir"
  (
    cd "$dir"
    PYTHONPATH="$tests" /usr/bin/python3 -c 'from world.images.build import build_samples; build_samples(".")'
    echo "-- list amd64-new.iso"
    "$KIT_BIN/imgdelta" amd64-new.iso
    echo "-- diff amd64-old.iso amd64-new.iso"
    "$KIT_BIN/imgdelta" amd64-old.iso amd64-new.iso
    echo "-- workbook: one run per architecture, the new images side by side, then the reasons"
    "$KIT_BIN/imgdelta" amd64-old.iso amd64-new.iso xlsx
    "$KIT_BIN/imgdelta" arm64-old.iso arm64-new.iso xlsx
    "$KIT_BIN/imgdelta" amd64-new.iso arm64-new.iso xlsx
    "$KIT_BIN/imgdelta" xlsx
    /usr/bin/python3 - <<'PY'
import openpyxl
book = openpyxl.load_workbook("镜像预装包报告.xlsx")
for sheet in book:
    print("  sheet %s" % sheet.title)
    for row in sheet.iter_rows(min_row=2, values_only=True):
        print("    " + " | ".join((v or "").replace("\n", "/") for v in row))
PY
  )
  echo "  images and workbook in demo/imgdelta"
}
