# surfscan's API mode, each figure against the old way in the same run: export
# headers by one walk against one find per name, the API document batched
# against one tag generator run per file, and a 10 MiB header with its tag file
# streamed against read whole (time and peak memory). Run with
# `cmake --build BUILD --target bench_surfscan` (a generated tree) or
# `build/bin/surfscan_api_generate_bench [TREE...]` on unpacked source trees.
add_executable(surfscan_api_generate_bench ${CMAKE_CURRENT_LIST_DIR}/surfscan_api_generate_bench.cpp)
target_link_libraries(surfscan_api_generate_bench PRIVATE surfscan_lib kit_settings)
add_custom_target(bench_surfscan
  COMMAND $<TARGET_FILE:surfscan_api_generate_bench>
  DEPENDS surfscan_api_generate_bench
  USES_TERMINAL)

# surfscan: the objects of a real library tree (a copy of this machine's libc6,
# or the unpacked trees given as arguments), nm asked about every entry against
# findObjects (libelf); both object sets must be equal. Run with
# `cmake --build BUILD --target bench_surfscan_abi` or `build/bin/surfscan_abi_objects_bench [TREE...]`.
add_executable(surfscan_abi_objects_bench ${CMAKE_CURRENT_LIST_DIR}/surfscan_abi_objects_bench.cpp)
target_link_libraries(surfscan_abi_objects_bench PRIVATE surfscan_lib kit_settings)
add_custom_target(bench_surfscan_abi
  COMMAND $<TARGET_FILE:surfscan_abi_objects_bench>
  DEPENDS surfscan_abi_objects_bench
  USES_TERMINAL)
