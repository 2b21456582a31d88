# The Windows platform layer. In a Windows build it goes into the core and the system proxy uses it;
# elsewhere its test programs are cross-built with mingw-w64 and run under Wine, labelled "windows".
if(WIN32)
  include(${CMAKE_SOURCE_DIR}/cmake/tarn_platform_win.cmake)
  target_sources(tarnvale_core PRIVATE src/core/system_proxy_winapi.h src/core/system_proxy_winapi.cpp)
  target_link_libraries(tarnvale_core PUBLIC tarnvale_platform_win)
  return()
endif()

# The Qt side of the seam only compiles here (its layer is Windows-only): an object library that nothing
# links, so a change in the core's interface that breaks it fails this build too.
add_library(tarn_win_proxy_seam_check OBJECT src/core/system_proxy_winapi.cpp)
target_include_directories(tarn_win_proxy_seam_check PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/win)
target_link_libraries(tarn_win_proxy_seam_check PRIVATE tarnvale_core)

find_program(TARN_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(NOT TARN_MINGW_CXX)
  message(WARNING "x86_64-w64-mingw32-g++-posix not found: the Windows layer tests are not built (scripts/setup)")
  return()
endif()

include(ExternalProject)
set(TARN_WIN_TESTS_DIR ${CMAKE_BINARY_DIR}/win-layer)
ExternalProject_Add(win_layer_tests
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/win
  BINARY_DIR ${TARN_WIN_TESTS_DIR}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)

set(wine_prefix ${CMAKE_SOURCE_DIR}/scripts/lib/wine-prefix)
set(wine_pointer ${CMAKE_BINARY_DIR}/win-layer-prefix.path)
add_test(NAME win_prefix_init COMMAND ${wine_prefix} init ${wine_pointer})
add_test(NAME win_prefix_clean COMMAND ${wine_prefix} clean ${wine_pointer})
set_tests_properties(win_prefix_init PROPERTIES LABELS windows FIXTURES_SETUP wine_prefix TIMEOUT 300)
set_tests_properties(win_prefix_clean PROPERTIES LABELS windows FIXTURES_CLEANUP wine_prefix TIMEOUT 60)
foreach(test win_proxy_test win_process_test win_single_instance_test win_autostart_test)
  add_test(NAME ${test} COMMAND ${wine_prefix} run ${wine_pointer} ${TARN_WIN_TESTS_DIR}/${test}.exe)
  set_tests_properties(${test} PROPERTIES LABELS windows FIXTURES_REQUIRED wine_prefix TIMEOUT 180
    RESOURCE_LOCK wine_registry)
endforeach()
