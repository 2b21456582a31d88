# Qt Quick tests of the rules, bridge, account and TV screens (one program, entry tests/ui/screens_b),
# with the stand-in core and the local backend as peers.
tarn_add_test(ui_screens_b_test LABEL ui SOURCES tests/ui/screens_b_test.cpp tests/integration/test_servers.h
  LIBS app devserver_lib Qt6::QuickTest)
target_compile_definitions(ui_screens_b_test PRIVATE
  QUICK_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests/ui/screens_b/screens_b.qml"
  FAKE_SING_BOX="$<TARGET_FILE:fake-sing-box>"
  DEVSERVER_DATA="${CMAKE_SOURCE_DIR}/tools/devserver/demo_data.json")
target_include_directories(ui_screens_b_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui)
add_dependencies(ui_screens_b_test fake-sing-box)
