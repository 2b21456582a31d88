# Tunnel supervisor: the core process, verification, the traffic stream, the system proxy, the HTTP client.
target_sources(tarnvale_core PRIVATE
  src/core/tunnel_supervisor.cpp
  src/core/child_process.cpp
  src/core/child_process.h
  src/core/tunnel_supervisor_detail.h
  src/core/tunnel_supervisor_probe.cpp
  src/core/tunnel_supervisor_traffic.cpp
  src/core/tunnel_supervisor_proxy.cpp
  src/core/tunnel_supervisor_files.cpp
  src/core/tunnel_supervisor.h
  src/core/http_client.cpp
  src/core/http_client.h
  src/core/loopback_stream.cpp
  src/core/loopback_stream.h
  src/core/command_runner.cpp
  src/core/command_runner.h
  src/core/terminal_text.cpp
  src/core/terminal_text.h
  src/core/system_proxy.cpp
  src/core/system_proxy.h
  src/core/system_proxy_reg.cpp
  src/core/system_proxy_reg.h
  src/core/system_proxy_gsettings.cpp
  src/core/system_proxy_gsettings.h
)

# Connect time of the supervisor against the bare core, measured side by side (run by scripts/bench).
add_executable(connect_bench bench/connect_bench.cpp)
target_link_libraries(connect_bench PRIVATE tarnvale_core)
target_compile_definitions(connect_bench PRIVATE TARN_SING_BOX="${TARN_SING_BOX}")

tarn_add_test(loopback_stream_test LABEL unit SOURCES tests/unit/loopback_stream_test.cpp)
