# Records, coercion rules, deployment settings, built-in catalogue and the controller spine.
target_sources(tarnvale_core PRIVATE
  src/models/json_coerce.cpp
  src/services/deployment_settings.cpp
  src/models/tunnel_types.h
)

# The shipped deployment settings sit beside every program of the build, as they do when installed.
configure_file(${CMAKE_SOURCE_DIR}/deploy/tarnvale.json ${CMAKE_BINARY_DIR}/tarnvale.json COPYONLY)
