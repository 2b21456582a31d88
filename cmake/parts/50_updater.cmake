# Updater: package digest, update check, download and verification, self-update install.
target_sources(tarnvale_core PRIVATE
  src/services/tarn_sha256.cpp
)

tarn_add_test(sha256_test LABEL unit SOURCES tests/unit/sha256_test.cpp)
