# imgdelta: the workbook lives across runs. A reviewer notes why a package
# was added, the amd64 images are compared again (their block is rewritten in
# place), and the reason sheet is rebuilt with the note kept. Runs after
# demo_imgdelta, in demo/imgdelta.
demo_imgdelta_rerun() {
  local dir=$DEMO_DIR/imgdelta
  [[ -f $dir/镜像预装包报告.xlsx ]] || return 0
  (
    cd "$dir"
    echo "-- a reviewer writes a reason into column E of the reason sheet"
    /usr/bin/python3 - <<'PY'
import openpyxl
book = openpyxl.load_workbook("镜像预装包报告.xlsx")
sheet = book["新增／删除软件原因备注"]
sheet["E3"] = "reviewed: the new image needs it"
book.save("镜像预装包报告.xlsx")
print("    %s %s: %s" % (sheet["A3"].value, sheet["B3"].value, sheet["E3"].value))
PY
    echo "-- rerun: amd64 again, then the reasons"
    "$KIT_BIN/imgdelta" amd64-old.iso amd64-new.iso xlsx
    "$KIT_BIN/imgdelta" xlsx
    /usr/bin/python3 - <<'PY'
import openpyxl
sheet = openpyxl.load_workbook("镜像预装包报告.xlsx")["新增／删除软件原因备注"]
for kind, name, _, _, note in sheet.iter_rows(min_row=3, values_only=True):
    if note:
        print("    kept after the rerun: %s %s: %s" % (kind, name, note))
PY
  )
}
