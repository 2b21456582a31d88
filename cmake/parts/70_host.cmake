# The desktop host tarnvale_client: window, app module start, tray icon and menu, the channel's host side,
# one instance per user. Its logic sits in a small library so the tests drive the same code. The
# Windows-only pieces under host/win/ include no Qt header; scripts/check-win-host cross-compiles them.
add_library(tarnvale_host STATIC
  host/tray_icon.h
  host/qt_tray_icon.h host/qt_tray_icon.cpp
  host/host_window.h host/host_window.cpp
  host/single_instance.h host/single_instance.cpp
  host/posix_signals.h host/posix_signals.cpp
)
target_include_directories(tarnvale_host PUBLIC ${CMAKE_SOURCE_DIR}/host)
target_link_libraries(tarnvale_host PUBLIC app Qt6::Widgets Qt6::Network)
set_property(TARGET tarnvale_host PROPERTY TARN_CARRIES_CORE ON)

add_executable(tarnvale_client host/main.cpp)
target_link_libraries(tarnvale_client PRIVATE tarnvale_host)
if(WIN32)
  target_sources(tarnvale_client PRIVATE
    host/win/win_console.cpp host/win/win_com.cpp host/win/win_power.cpp host/win/win_title_bar.cpp
    host/win/win_command_line.cpp host/win/win_icon.cpp host/win/tarnvale_client.rc)
  target_sources(tarnvale_host PRIVATE host/win/win_title_bar.cpp)
  target_link_libraries(tarnvale_client PRIVATE dwmapi ole32 shell32 advapi32)
  set_target_properties(tarnvale_client PROPERTIES WIN32_EXECUTABLE ON)
endif()

tarn_add_test(host_window_test LABEL integration SOURCES tests/integration/host_window_test.cpp LIBS tarnvale_host)
tarn_add_test(client_start_test LABEL integration SOURCES tests/integration/client_start_test.cpp
  LIBS Qt6::Network)
target_compile_definitions(client_start_test PRIVATE TARN_CLIENT="$<TARGET_FILE:tarnvale_client>")
add_dependencies(client_start_test tarnvale_client)
