# Controller: connection orchestration, keep-alive watchdog and patrol, editing commands.
target_sources(tarnvale_core PRIVATE
  src/services/controller/tarn_controller_connect.cpp
  src/services/controller/tarn_controller_keepalive.cpp
  src/services/controller/tarn_controller_edit.cpp
)
tarn_add_test(controller_edit_test LABEL unit SOURCES tests/unit/controller_edit_test.cpp)

# The controller against the stand-in core (its fixture comes with the supervisor's tests).
tarn_add_test(controller_connect_test LABEL integration SOURCES tests/integration/controller_connect_test.cpp)
target_compile_definitions(controller_connect_test PRIVATE FAKE_SING_BOX="$<TARGET_FILE:fake-sing-box>")
add_dependencies(controller_connect_test fake-sing-box)

# tarnvale-cli connect with the real core as client and as loopback exit.
tarn_add_test(cli_connect_e2e_test LABEL e2e SOURCES tests/e2e/cli_connect_e2e_test.cpp LIBS Qt6::Network)
target_compile_definitions(cli_connect_e2e_test PRIVATE
  TARNVALE_CLI="$<TARGET_FILE:tarnvale-cli>" DEMO_EXIT="$<TARGET_FILE:tarnvale-demo-exit>"
  DEPLOYMENT_FILE="${CMAKE_SOURCE_DIR}/deploy/tarnvale.json")
add_dependencies(cli_connect_e2e_test tarnvale-cli tarnvale-demo-exit)
