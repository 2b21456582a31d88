# The log (one masked, bounded ring of the client's and the core's entries) and its screen model.
target_sources(tarnvale_core PRIVATE
  src/core/log_masker.cpp
  src/core/log_masker.h
  src/core/log_ring.cpp
  src/core/log_ring.h
  src/core/log_list_model.cpp
  src/core/log_list_model.h
  src/services/controller/tarn_controller_log.cpp
)

tarn_add_test(log_ring_test LABEL unit SOURCES tests/unit/log_ring_test.cpp)
