# Loopback exit server for the demo lines: used by scripts/run and by the end-to-end tests.
add_executable(tarnvale-demo-exit tools/demo-exit/main.cpp tools/demo-exit/exit_config.h
  tools/demo-exit/exit_config.cpp)
target_link_libraries(tarnvale-demo-exit PRIVATE Qt6::Core Qt6::Network nlohmann_json::nlohmann_json)
