# Share-link texts, per-protocol link parameters and OpenVPN profiles; their tests against the real core.
target_sources(tarnvale_core PRIVATE
  src/core/link_text.h src/core/link_text.cpp
  src/core/share_link_query.h src/core/share_link_query.cpp
  src/core/openvpn_profile.h src/core/openvpn_profile.cpp
)

tarn_add_test(share_link_test LABEL unit SOURCES tests/unit/share_link_test.cpp tests/unit/link_shapes.h)

# Every honoured shape through `tarnvale-cli config` and the real core's check; refusals through parse-link.
tarn_add_test(link_shapes_core_test LABEL core SOURCES tests/core/link_shapes_core_test.cpp tests/unit/link_shapes.h)
target_compile_definitions(link_shapes_core_test PRIVATE TARN_CLI="$<TARGET_FILE:tarnvale-cli>")
add_dependencies(link_shapes_core_test tarnvale-cli)

tarn_add_test(controller_import_test LABEL unit SOURCES tests/unit/controller_import_test.cpp)

# Imported links against the real core as server on loopback.
tarn_add_test(links_e2e_test LABEL e2e SOURCES tests/e2e/links_e2e_test.cpp LIBS Qt6::Network)
