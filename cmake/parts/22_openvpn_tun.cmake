# OpenVPN lines (the program run beside the core, its device bound by the line's outbound) and TUN mode.
target_sources(tarnvale_core PRIVATE
  src/core/openvpn_process.cpp
  src/core/openvpn_process.h
  src/core/openvpn_tunnel_start.cpp
  src/core/tun_mode.cpp
  src/core/tun_mode.h
  src/core/tun_tunnel_start.cpp
)

tarn_add_test(openvpn_start_test LABEL integration SOURCES tests/integration/openvpn_start_test.cpp)
target_compile_definitions(openvpn_start_test PRIVATE FAKE_SING_BOX="$<TARGET_FILE:fake-sing-box>")
add_dependencies(openvpn_start_test fake-sing-box)

# Real OpenVPN server and client in network namespaces (root only; skipped otherwise).
add_test(NAME openvpn_netns_test COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/openvpn_netns_test.sh
  $<TARGET_FILE:tarnvale-cli> ${TARN_SING_BOX} ${CMAKE_SOURCE_DIR}/deploy/tarnvale.json)
set_tests_properties(openvpn_netns_test PROPERTIES LABELS e2e TIMEOUT 240 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)

# TUN mode with the real core as client and server in network namespaces (root and /dev/net/tun only).
add_test(NAME tun_netns_test COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/tun_netns_test.sh
  $<TARGET_FILE:tarnvale-cli> ${TARN_SING_BOX} ${CMAKE_SOURCE_DIR}/deploy/tarnvale.json)
set_tests_properties(tun_netns_test PROPERTIES LABELS e2e TIMEOUT 300 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
