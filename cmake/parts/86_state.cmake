# The client's shown state stays true: run folders left by killed clients, probes through the real core,
# and what devices sharing the port may reach.
tarn_add_test(run_folder_test LABEL integration SOURCES tests/integration/run_folder_test.cpp)
target_compile_definitions(run_folder_test PRIVATE TARN_CLI="$<TARGET_FILE:tarnvale-cli>"
  FAKE_SING_BOX="$<TARGET_FILE:fake-sing-box>")
add_dependencies(run_folder_test tarnvale-cli fake-sing-box)
