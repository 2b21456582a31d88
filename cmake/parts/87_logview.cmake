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

# Open connections of the running core, from its statistics API.
target_sources(tarnvale_core PRIVATE
  src/core/connections_model.cpp
  src/core/connections_model.h
  src/core/connections_monitor.cpp
  src/core/connections_monitor.h
  src/services/controller/tarn_controller_connections.cpp
)

# Against the real core on both ends: a running download shows as a connection, and closing it ends it.
tarn_add_test(connections_e2e_test LABEL e2e SOURCES tests/e2e/connections_e2e_test.cpp)
target_compile_definitions(connections_e2e_test PRIVATE DEMO_EXIT="$<TARGET_FILE:tarnvale-demo-exit>")
add_dependencies(connections_e2e_test tarnvale-demo-exit)
tarn_add_test(connections_model_test LABEL unit SOURCES tests/unit/connections_model_test.cpp)

# Starting with the session: the autostart entry and the start-up preferences.
target_sources(tarnvale_core PRIVATE
  src/core/autostart.cpp
  src/core/autostart.h
  src/services/controller/tarn_controller_startup.cpp
)
tarn_add_test(autostart_test LABEL unit SOURCES tests/unit/autostart_test.cpp)

# The user interface in English: Chinese is the source text, tarnvale_en.ts its translation, embedded
# into the app module as :/i18n/tarnvale_en.qm.
target_sources(tarnvale_core PRIVATE src/core/interface_language.cpp src/core/interface_language.h)
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)
qt_add_translations(app TS_FILES ${CMAKE_SOURCE_DIR}/translations/tarnvale_en.ts)
get_target_property(TARN_LUPDATE Qt6::lupdate IMPORTED_LOCATION)
# lupdate over the sources finds no text without its English translation.
tarn_add_test(translations_test LABEL unit SOURCES tests/unit/translations_test.cpp LIBS app)
target_compile_definitions(translations_test PRIVATE TARN_LUPDATE="${TARN_LUPDATE}"
  SOURCE_DIR="${CMAKE_SOURCE_DIR}")
