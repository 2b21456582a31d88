# Qt Quick tests of the Connect and Lines screens and their dialogs, each screen bound to a real controller.
tarn_add_test(ui_connect_lines_test LABEL ui
  SOURCES tests/ui/connect_lines_test.cpp tests/ui/controller_test_access.h
  LIBS app Qt6::QuickTest)
target_compile_definitions(ui_connect_lines_test PRIVATE
  QUICK_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests/ui/connect_lines/connect_lines_cases.qml"
  UI_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/ui/data"
  FAKE_SING_BOX="$<TARGET_FILE:fake-sing-box>")
add_dependencies(ui_connect_lines_test fake-sing-box)
