# Local development backend (library for in-process tests, thin executable) and the backend client's tests.
add_library(devserver_lib STATIC
  tools/devserver/dev_store.cpp
  tools/devserver/dev_store.h
  tools/devserver/dev_server.cpp
  tools/devserver/dev_server.h
  tools/devserver/pair_page.cpp
  tools/devserver/pair_page.h
)
target_include_directories(devserver_lib PUBLIC ${CMAKE_SOURCE_DIR}/tools/devserver)
target_link_libraries(devserver_lib PUBLIC Qt6::Core Qt6::Network Qt6::HttpServer nlohmann_json::nlohmann_json)

add_executable(tarnvale-devserver tools/devserver/main.cpp)
target_link_libraries(tarnvale-devserver PRIVATE devserver_lib)
# The demo data sits beside the program, where it looks by default.
configure_file(${CMAKE_SOURCE_DIR}/tools/devserver/demo_data.json ${CMAKE_BINARY_DIR}/demo_data.json COPYONLY)

# Test side: the running program on a free port, reached over HTTP.
add_library(devserver_fixture STATIC tests/integration/devserver_fixture.cpp tests/integration/devserver_fixture.h)
target_include_directories(devserver_fixture PUBLIC ${CMAKE_SOURCE_DIR}/tests/integration)
target_link_libraries(devserver_fixture PUBLIC Qt6::Core Qt6::Network nlohmann_json::nlohmann_json)
target_compile_definitions(devserver_fixture PRIVATE DEVSERVER_PROGRAM="$<TARGET_FILE:tarnvale-devserver>")
add_dependencies(devserver_fixture tarnvale-devserver)

tarn_add_test(devserver_test LABEL integration SOURCES tests/integration/devserver_test.cpp
  LIBS devserver_lib devserver_fixture)

# Controller side: the backend API client.
target_sources(tarnvale_core PRIVATE src/services/controller/tarn_controller_backend.cpp
  src/services/controller/tarn_controller_pairing.cpp
  src/services/controller/backend_answer.h src/services/controller/backend_answer.cpp)
tarn_add_test(backend_client_test LABEL integration SOURCES tests/integration/backend_client_test.cpp
  LIBS devserver_fixture)

# The pairing page in a headless Chromium (skipped where no Chromium is installed).
find_package(Qt6 REQUIRED COMPONENTS WebSockets)
tarn_add_test(pair_page_browser_test LABEL e2e SOURCES tests/e2e/pair_page_browser_test.cpp
  LIBS devserver_fixture Qt6::WebSockets)
