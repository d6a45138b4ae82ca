# surfscan in API mode against the test world's apt repository.
add_executable(surfscan_api_generate_tool ${CMAKE_CURRENT_LIST_DIR}/surfscan_api_generate_tool.cpp)
target_link_libraries(surfscan_api_generate_tool PRIVATE surfscan_lib kit_settings)
kit_e2e_test(surfscan_api surfscan_api_test.py TARGETS surfscan surfscan_api_generate_tool)
