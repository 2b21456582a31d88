# Real delay through the core for many lines at once, and the connection doctor.
target_sources(tarnvale_core PRIVATE
  src/core/latency_tester.cpp
  src/core/latency_tester.h
)
target_sources(tarnvale_core PRIVATE src/services/controller/tarn_controller_latency.cpp)

# Against real exit servers run by the real core.
tarn_add_test(latency_e2e_test LABEL e2e SOURCES tests/e2e/latency_e2e_test.cpp tests/e2e/exit_fixture.h)
target_compile_definitions(latency_e2e_test PRIVATE DEMO_EXIT="$<TARGET_FILE:tarnvale-demo-exit>")
add_dependencies(latency_e2e_test tarnvale-demo-exit)

# The latency pass of 24 lines against its worst-case bound (run by scripts/bench).
add_executable(latency_bench bench/latency_bench.cpp)
target_link_libraries(latency_bench PRIVATE tarnvale_core)
target_compile_definitions(latency_bench PRIVATE TARN_SING_BOX="${TARN_SING_BOX}"
  DEMO_EXIT="$<TARGET_FILE:tarnvale-demo-exit>")
add_dependencies(latency_bench tarnvale-demo-exit)

tarn_add_test(cli_latency_e2e_test LABEL e2e SOURCES tests/e2e/cli_latency_e2e_test.cpp tests/e2e/exit_fixture.h)
target_compile_definitions(cli_latency_e2e_test PRIVATE DEMO_EXIT="$<TARGET_FILE:tarnvale-demo-exit>"
  TARNVALE_CLI="$<TARGET_FILE:tarnvale-cli>")
add_dependencies(cli_latency_e2e_test tarnvale-demo-exit tarnvale-cli)

target_sources(tarnvale_core PRIVATE
  src/core/doctor_connection.cpp
  src/core/doctor_connection.h
  src/core/doctor_network.cpp
  src/core/doctor_network.h
)

tarn_add_test(doctor_e2e_test LABEL e2e SOURCES tests/e2e/doctor_e2e_test.cpp tests/e2e/exit_fixture.h)
target_compile_definitions(doctor_e2e_test PRIVATE DEMO_EXIT="$<TARGET_FILE:tarnvale-demo-exit>")
add_dependencies(doctor_e2e_test tarnvale-demo-exit)
target_sources(tarnvale_core PRIVATE src/services/controller/tarn_controller_doctor.cpp)

tarn_add_test(latency_classify_test LABEL unit SOURCES tests/unit/latency_classify_test.cpp)
