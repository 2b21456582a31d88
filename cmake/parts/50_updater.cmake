# Updater: package digest, update check, download and verification, self-update install.
find_package(ZLIB REQUIRED)

target_sources(tarnvale_core PRIVATE
  src/services/updater/tarn_sha256.h
  src/services/updater/tarn_sha256.cpp
  src/services/updater/tarn_updater.h
  src/services/updater/tarn_updater.cpp
  src/services/updater/tarn_updater_archive.cpp
  src/services/updater/tarn_updater_install.cpp
  src/services/updater/tarn_updater_net.cpp
  src/services/controller/tarn_controller_update.cpp
)
target_link_libraries(tarnvale_core PRIVATE ZLIB::ZLIB)

tarn_add_test(sha256_test LABEL unit SOURCES tests/unit/sha256_test.cpp)
tarn_add_test(updater_test LABEL unit SOURCES tests/unit/updater_test.cpp LIBS ZLIB::ZLIB)

tarn_add_test(updater_integration_test LABEL integration SOURCES tests/integration/updater_integration_test.cpp
  LIBS devserver_fixture)
target_compile_definitions(updater_integration_test PRIVATE TARN_CLI="$<TARGET_FILE:tarnvale-cli>")
add_dependencies(updater_integration_test tarnvale-cli)

# SHA-256 throughput against sha256sum and the memory of a large download (run by scripts/bench).
add_executable(update_bench bench/update_bench.cpp)
target_link_libraries(update_bench PRIVATE tarnvale_core)
target_compile_definitions(update_bench PRIVATE DEVSERVER_PROGRAM="$<TARGET_FILE:tarnvale-devserver>")
add_dependencies(update_bench tarnvale-devserver)
