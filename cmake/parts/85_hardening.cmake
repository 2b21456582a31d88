# Hardening: a connected tarnvale-cli killed outright, then the next start gives the desktop proxy back.
tarn_add_test(proxy_journal_test LABEL integration SOURCES tests/integration/proxy_journal_test.cpp)
target_compile_definitions(proxy_journal_test PRIVATE TARN_CLI="$<TARGET_FILE:tarnvale-cli>"
  FAKE_SING_BOX="$<TARGET_FILE:fake-sing-box>" FAKE_REG="$<TARGET_FILE:fake-reg>")
add_dependencies(proxy_journal_test tarnvale-cli fake-sing-box fake-reg)

# Soak: the tunnel kept up under core kills, stalled probes and backend restarts (TARN_SOAK_SECONDS).
tarn_add_test(tunnel_soak_test LABEL soak SOURCES tests/soak/tunnel_soak_test.cpp)
target_compile_definitions(tunnel_soak_test PRIVATE FAKE_SING_BOX="$<TARGET_FILE:fake-sing-box>"
  DEVSERVER="$<TARGET_FILE:tarnvale-devserver>")
add_dependencies(tunnel_soak_test fake-sing-box tarnvale-devserver)
set_tests_properties(tunnel_soak_test PROPERTIES TIMEOUT 900)
