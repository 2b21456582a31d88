# The client's shown state stays true: run folders left by killed clients, probes through the real core,
# and what devices sharing the port may reach.
tarn_add_test(run_folder_test LABEL integration SOURCES tests/integration/run_folder_test.cpp)
target_compile_definitions(run_folder_test PRIVATE TARN_CLI="$<TARGET_FILE:tarnvale-cli>"
  FAKE_SING_BOX="$<TARGET_FILE:fake-sing-box>")
add_dependencies(run_folder_test tarnvale-cli fake-sing-box)

tarn_add_test(probe_lan_e2e_test LABEL e2e SOURCES tests/e2e/probe_lan_e2e_test.cpp)
target_compile_definitions(probe_lan_e2e_test PRIVATE DEMO_EXIT="$<TARGET_FILE:tarnvale-demo-exit>")
add_dependencies(probe_lan_e2e_test tarnvale-demo-exit)
