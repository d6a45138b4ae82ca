# pkgledger: a list of the test world's packages, -jobs 1 against -jobs 2 and
# apt-cache starts counted. Run with `cmake --build BUILD --target bench_pkgledger`,
# or `bench/pkgledger_bench.py PKGLEDGER BASELINE` for the ratio against an older binary.
add_custom_target(bench_pkgledger
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/pkgledger_bench.py $<TARGET_FILE:pkgledger>
  DEPENDS pkgledger
  USES_TERMINAL)
