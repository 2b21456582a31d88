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
