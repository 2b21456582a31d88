# Qt Quick tests of the rules, bridge, account and TV screens (one program, entry tests/ui/screens_b).
tarn_add_test(ui_screens_b_test LABEL ui SOURCES tests/ui/screens_b_test.cpp tests/integration/test_servers.h
  LIBS app Qt6::QuickTest)
# The test creates the controller itself, so it must use the one copy of the core inside the app module:
# a second, static copy would bring its own controller type (unknown to QML) and its own settings.
set_property(TARGET ui_screens_b_test PROPERTY LINK_LIBRARIES app devserver_lib Qt6::Test Qt6::QuickTest)
target_compile_definitions(ui_screens_b_test PRIVATE
  QUICK_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests/ui/screens_b/screens_b.qml"
  FAKE_SING_BOX="$<TARGET_FILE:fake-sing-box>"
  DEVSERVER_DATA="${CMAKE_SOURCE_DIR}/tools/devserver/demo_data.json")
target_include_directories(ui_screens_b_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui)
add_dependencies(ui_screens_b_test fake-sing-box)
