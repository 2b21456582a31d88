# Hardening: a connected tarnvale-cli killed outright, then the next start gives the desktop proxy back.
tarn_add_test(proxy_journal_test LABEL integration SOURCES tests/integration/proxy_journal_test.cpp)
target_compile_definitions(proxy_journal_test PRIVATE TARN_CLI="$<TARGET_FILE:tarnvale-cli>"
  FAKE_SING_BOX="$<TARGET_FILE:fake-sing-box>" FAKE_REG="$<TARGET_FILE:fake-reg>")
add_dependencies(proxy_journal_test tarnvale-cli fake-sing-box fake-reg)
