# surfscan -mode abi against apt download + abipkgdiff on real packages.
# Needs an apt configuration with both releases: run with
# `APT_CONFIG=... cmake --build BUILD --target bench_surfscan_abi_peer`.
add_custom_target(bench_surfscan_abi_peer
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/surfscan_abi_peer_bench.py $<TARGET_FILE:surfscan>
  DEPENDS surfscan
  USES_TERMINAL)
