# Test fixtures: a stand-in tunnel core with scripted faults and a stand-in registry tool.
add_executable(fake-sing-box tests/fixtures/fake_sing_box/main.cpp)
target_link_libraries(fake-sing-box PRIVATE Qt6::Core Qt6::Network)

add_executable(fake-reg tests/fixtures/fake_reg/main.cpp)
target_link_libraries(fake-reg PRIVATE Qt6::Core)

# The supervisor and the system proxy against the stand-ins.
tarn_add_test(supervisor_test LABEL integration SOURCES tests/integration/supervisor_test.cpp
  tests/integration/test_servers.h)
target_compile_definitions(supervisor_test PRIVATE
  FAKE_SING_BOX="$<TARGET_FILE:fake-sing-box>" FAKE_REG="$<TARGET_FILE:fake-reg>")
add_dependencies(supervisor_test fake-sing-box fake-reg)

tarn_add_test(system_proxy_test LABEL integration SOURCES tests/integration/system_proxy_test.cpp)
target_compile_definitions(system_proxy_test PRIVATE FAKE_REG="$<TARGET_FILE:fake-reg>")
add_dependencies(system_proxy_test fake-reg)

# The supervisor with the real core against a loopback exit server for each protocol.
tarn_add_test(supervisor_e2e_test LABEL e2e SOURCES tests/e2e/supervisor_e2e_test.cpp)
target_compile_definitions(supervisor_e2e_test PRIVATE DEMO_EXIT="$<TARGET_FILE:tarnvale-demo-exit>")
add_dependencies(supervisor_e2e_test tarnvale-demo-exit)
