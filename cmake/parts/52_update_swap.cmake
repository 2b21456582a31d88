# Self-update safety: Ed25519 package signatures (OpenSSL EVP), the checks before an install, the lock,
# and the atomic folder swap with confirmation and rollback.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)

target_sources(tarnvale_core PRIVATE
  src/services/updater/update_signature.h
  src/services/updater/update_signature.cpp
  src/services/updater/update_guard.h
  src/services/updater/update_guard.cpp
  src/services/updater/update_swap.h
  src/services/updater/update_swap.cpp
)
target_link_libraries(tarnvale_core PRIVATE OpenSSL::Crypto)

# The local backend signs the packages it serves with a key made per run.
target_sources(devserver_lib PRIVATE tools/devserver/package_signer.h tools/devserver/package_signer.cpp)
target_link_libraries(devserver_lib PUBLIC OpenSSL::Crypto)

tarn_add_test(update_guard_test LABEL unit SOURCES tests/unit/update_guard_test.cpp)

tarn_add_test(update_swap_test LABEL integration SOURCES tests/integration/update_swap_test.cpp
  LIBS devserver_fixture)
target_compile_definitions(update_swap_test PRIVATE TARN_CLI="$<TARGET_FILE:tarnvale-cli>")
add_dependencies(update_swap_test tarnvale-cli)

