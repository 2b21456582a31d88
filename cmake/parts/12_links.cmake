# Share-link texts, per-protocol link parameters and OpenVPN profiles; their tests against the real core.
target_sources(tarnvale_core PRIVATE
  src/core/link_text.h src/core/link_text.cpp
  src/core/share_link_query.h src/core/share_link_query.cpp
  src/core/openvpn_profile.h src/core/openvpn_profile.cpp
)

tarn_add_test(share_link_test LABEL unit SOURCES tests/unit/share_link_test.cpp tests/unit/link_shapes.h)
