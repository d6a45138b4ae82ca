# imgdelta: a diff of two generated 3,000-package images, with and without a
# package tool stand-in. Run with `cmake --build BUILD --target bench_imgdelta`.
add_custom_target(bench_imgdelta
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/imgdelta_bench.py $<TARGET_FILE:imgdelta>
  DEPENDS imgdelta
  USES_TERMINAL)
