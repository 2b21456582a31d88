# List models of the screens: the controller's lists with rows that keep their identity across changes;
# the live figures (clock and rates) that notify text by text.
target_sources(tarnvale_core PRIVATE
  src/services/controller/line_list_model.h
  src/services/controller/line_list_model.cpp
  src/services/controller/live_figures.h
  src/services/controller/live_figures.cpp
  src/core/custom_rule_check.cpp
)

# Custom rules checked at entry, the accepted ones against the real core.
tarn_add_test(custom_rule_check_test LABEL unit SOURCES tests/unit/custom_rule_check_test.cpp)

# Every text of the screens, shell and controls is plain text (TarnText).
add_test(NAME qml_plain_text_check
  COMMAND ${CMAKE_COMMAND} -DQML_ROOT=${CMAKE_SOURCE_DIR}/src -P ${CMAKE_SOURCE_DIR}/cmake/check_plain_text.cmake)
set_tests_properties(qml_plain_text_check PROPERTIES LABELS "ui")

# Every screen with a real controller: outside text with markup is drawn literally and never fetched
# from; every control is reached by Tab, the TV shell by arrows alone.
tarn_add_test(ui_screens_c_test LABEL ui SOURCES tests/ui/screens_c_test.cpp tests/ui/controller_test_access.h
  LIBS app Qt6::QuickTest)
target_compile_definitions(ui_screens_c_test PRIVATE
  QUICK_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests/ui/screens_c/screens_c.qml")
target_include_directories(ui_screens_c_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui)

# The host's tray messages for a dropped or failed-over tunnel.
target_sources(tarnvale_host PRIVATE host/tunnel_watch.h host/tunnel_watch.cpp)
target_include_directories(host_window_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui)
