# Controller: connection orchestration, keep-alive watchdog and patrol, editing commands.
target_sources(tarnvale_core PRIVATE
  src/services/tarn_controller_connect.cpp
  src/services/tarn_controller_keepalive.cpp
  src/services/tarn_controller_edit.cpp
)
tarn_add_test(controller_edit_test LABEL unit SOURCES tests/unit/controller_edit_test.cpp)
