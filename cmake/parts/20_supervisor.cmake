# Tunnel supervisor: the core process, verification, the traffic stream, the system proxy, the HTTP client.
target_sources(tarnvale_core PRIVATE
  src/core/tunnel_supervisor.cpp
  src/core/tunnel_supervisor.h
  src/core/http_client.h
  src/core/system_proxy.h
)
