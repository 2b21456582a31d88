# The user's data across restarts: the store file, secrets in the system keychain, subscriptions.
find_package(Qt6Keychain REQUIRED)
target_sources(tarnvale_core PRIVATE
  src/services/store/secret_vault.h src/services/store/secret_vault.cpp
  src/services/store/subscription.h src/services/store/subscription.cpp
  src/services/store/subscription_book.h src/services/store/subscription_book.cpp
  src/services/store/user_store.h src/services/store/user_store.cpp
  src/services/controller/tarn_controller_store.cpp
)
target_link_libraries(tarnvale_core PUBLIC Qt6Keychain::Qt6Keychain)

# Twice: with no keychain (no session bus), and with one (a private session bus and an unlocked keyring).
tarn_add_test(user_store_test LABEL integration SOURCES tests/store/user_store_test.cpp LIBS devserver_fixture
  ENV DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent)
target_compile_definitions(user_store_test PRIVATE TARN_CLI="$<TARGET_FILE:tarnvale-cli>")
add_dependencies(user_store_test tarnvale-cli)
add_test(NAME user_store_keychain_test
  COMMAND ${CMAKE_SOURCE_DIR}/tests/store/with_keyring.sh $<TARGET_FILE:user_store_test>)
set_tests_properties(user_store_keychain_test PROPERTIES LABELS integration
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARN_EXPECT_KEYCHAIN=1")
