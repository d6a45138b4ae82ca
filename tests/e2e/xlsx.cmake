# The workbook layer checked against openpyxl through a small command driver.
add_executable(xlsx_tool ${CMAKE_CURRENT_LIST_DIR}/xlsx_tool.cpp)
target_link_libraries(xlsx_tool PRIVATE platform_xlsx kit_settings)
kit_e2e_test(xlsx xlsx_openpyxl_test.py TARGETS xlsx_tool)
