# List models of the screens: the controller's lists with rows that keep their identity across changes.
target_sources(tarnvale_core PRIVATE
  src/services/controller/line_list_model.h
  src/services/controller/line_list_model.cpp
)

# Every text of the screens, shell and controls is plain text (TarnText).
add_test(NAME qml_plain_text_check
  COMMAND ${CMAKE_COMMAND} -DQML_ROOT=${CMAKE_SOURCE_DIR}/src -P ${CMAKE_SOURCE_DIR}/cmake/check_plain_text.cmake)
set_tests_properties(qml_plain_text_check PROPERTIES LABELS "ui")

# Outside text with markup on every screen: drawn as literal text, never fetched from.
tarn_add_test(ui_plain_text_test LABEL ui SOURCES tests/ui/plain_text_test.cpp tests/ui/controller_test_access.h
  LIBS app Qt6::QuickTest)
target_compile_definitions(ui_plain_text_test PRIVATE
  QUICK_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests/ui/plain_text/plain_text_cases.qml")
target_include_directories(ui_plain_text_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui)
