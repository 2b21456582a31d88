# Records, the protocol and routing engines, their tests and benchmark, and the command-line front end.
target_sources(tarnvale_core PRIVATE
  src/models/vpn_line.h src/models/vpn_line.cpp
  src/models/user_account.h src/models/user_account.cpp
  src/models/bridge_settings.h src/models/bridge_settings.cpp
  src/models/device_session.h src/models/device_session.cpp
  src/models/custom_rule_item.h src/models/custom_rule_item.cpp
  src/models/rule_group_config.h src/models/rule_group_config.cpp
)

tarn_add_test(records_test LABEL unit SOURCES tests/unit/records_test.cpp)

target_sources(tarnvale_core PRIVATE
  src/core/engine_errors.h
  src/core/protocol_engine.h src/core/protocol_engine.cpp
  src/core/protocol_engine_links.cpp src/core/protocol_engine_outbound.cpp
  src/core/routing_rules_engine.h src/core/routing_rules_engine.cpp
)

tarn_add_test(protocol_engine_test LABEL unit SOURCES tests/unit/protocol_engine_test.cpp)
tarn_add_test(routing_rules_engine_test LABEL unit SOURCES tests/unit/routing_rules_engine_test.cpp)
tarn_add_test(engines_core_test LABEL core SOURCES tests/core/engines_core_test.cpp)
tarn_add_test(parse_input_fuzz_test LABEL fuzz SOURCES tests/fuzz/parse_input_fuzz_test.cpp)

# Import and configuration-build throughput against baselines measured in the same run (run by hand).
add_executable(engines_bench bench/engines_bench.cpp)
target_link_libraries(engines_bench PRIVATE tarnvale_core)
