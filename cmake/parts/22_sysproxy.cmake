# The desktop proxy backends beyond the first two: their shared snapshot and restore rule, and KDE Plasma.
target_sources(tarnvale_core PRIVATE
  src/core/system_proxy_snapshot.cpp
  src/core/system_proxy_snapshot.h
  src/core/system_proxy_kde.cpp
  src/core/system_proxy_kde.h
)

# Every way a tunnel ends, against the real gsettings, kwriteconfig5 and the stand-in registry tool.
tarn_add_test(proxy_exit_paths_test LABEL integration SOURCES tests/integration/proxy_exit_paths_test.cpp
  tests/integration/desktop_proxy_fixture.h)
target_compile_definitions(proxy_exit_paths_test PRIVATE
  FAKE_SING_BOX="$<TARGET_FILE:fake-sing-box>" FAKE_REG="$<TARGET_FILE:fake-reg>")
add_dependencies(proxy_exit_paths_test fake-sing-box fake-reg)
