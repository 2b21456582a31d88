# The Windows platform layer: registry proxy, processes in a job, single instance, autostart, paths.
# Plain C++ and Win32, no Qt, so the same library builds into the client and into the test programs
# that run under Wine. Included by a Windows build of the client and by tests/win/CMakeLists.txt.
set(TARN_PLATFORM_WIN_DIR ${CMAKE_CURRENT_LIST_DIR}/../src/platform/win)
add_library(tarnvale_platform_win STATIC
  ${TARN_PLATFORM_WIN_DIR}/win_registry.h ${TARN_PLATFORM_WIN_DIR}/win_registry.cpp
  ${TARN_PLATFORM_WIN_DIR}/win_proxy.h ${TARN_PLATFORM_WIN_DIR}/win_proxy.cpp
  ${TARN_PLATFORM_WIN_DIR}/win_paths.h ${TARN_PLATFORM_WIN_DIR}/win_paths.cpp
  ${TARN_PLATFORM_WIN_DIR}/win_process.h ${TARN_PLATFORM_WIN_DIR}/win_process.cpp
  ${TARN_PLATFORM_WIN_DIR}/win_single_instance.h ${TARN_PLATFORM_WIN_DIR}/win_single_instance.cpp
  ${TARN_PLATFORM_WIN_DIR}/win_autostart.h ${TARN_PLATFORM_WIN_DIR}/win_autostart.cpp
)
target_include_directories(tarnvale_platform_win PUBLIC ${TARN_PLATFORM_WIN_DIR})
target_compile_definitions(tarnvale_platform_win PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)
target_compile_features(tarnvale_platform_win PUBLIC cxx_std_20)
target_link_libraries(tarnvale_platform_win PUBLIC wininet advapi32 shell32 ole32 uuid user32)
