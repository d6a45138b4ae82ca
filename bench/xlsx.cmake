# The workbook layer: 100,000 text cells written, saved, opened and read back.
add_executable(xlsx_bench ${CMAKE_CURRENT_LIST_DIR}/xlsx_bench.cpp)
target_link_libraries(xlsx_bench PRIVATE platform_xlsx kit_settings)
