# surfscan -jobs: a change list of the test world at -jobs 1 and -jobs 2.
# Run with `cmake --build BUILD --target bench_surfscan_jobs`.
add_custom_target(bench_surfscan_jobs
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/surfscan_jobs_bench.py $<TARGET_FILE:surfscan> 2
  DEPENDS surfscan
  USES_TERMINAL)
