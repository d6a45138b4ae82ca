# Warnings and sanitizers as interface targets: our targets link them,
# third-party code never sees these flags.
add_library(kit_warnings INTERFACE)
target_compile_options(kit_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
if(KIT_WERROR)
  target_compile_options(kit_warnings INTERFACE -Werror)
endif()

add_library(kit_sanitizers INTERFACE)
if(KIT_SANITIZE)
  target_compile_options(kit_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(kit_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

add_library(kit_settings INTERFACE)
target_link_libraries(kit_settings INTERFACE kit_warnings kit_sanitizers)

# `cmake --build build --target format` rewrites every C++ source in place.
find_program(CLANG_FORMAT clang-format)
if(CLANG_FORMAT)
  file(GLOB_RECURSE kit_format_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
    ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  add_custom_target(format COMMAND ${CLANG_FORMAT} -i ${kit_format_sources} COMMENT "clang-format")
endif()
