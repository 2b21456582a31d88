# Records, coercion rules, deployment settings, built-in catalogue and the controller spine.
target_sources(tarnvale_core PRIVATE
  src/models/json_coerce.cpp
  src/settings/deployment_settings.cpp
  src/models/tunnel_types.h
)

# The shipped deployment settings sit beside every program of the build, as they do when installed.
configure_file(${CMAKE_SOURCE_DIR}/deploy/tarnvale.json ${CMAKE_BINARY_DIR}/tarnvale.json COPYONLY)

target_sources(tarnvale_core PRIVATE
  src/services/controller/tarn_controller.h
  src/services/controller/tarn_controller.cpp
  src/services/builtin_catalogue.cpp
  src/services/app_entry.h
  src/services/app_entry.cpp
)

tarn_add_test(controller_spine_test LABEL unit SOURCES tests/unit/controller_spine_test.cpp)
target_include_directories(controller_spine_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui)
