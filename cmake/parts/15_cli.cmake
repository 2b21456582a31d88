# tarnvale-cli: a dispatcher plus one file per command (cli/cli_<name>.cpp), each registering itself.
file(GLOB TARN_CLI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cli/*.cpp ${CMAKE_SOURCE_DIR}/cli/*.h)
add_executable(tarnvale-cli ${TARN_CLI_SOURCES})
target_include_directories(tarnvale-cli PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(tarnvale-cli PRIVATE tarnvale_core)

tarn_add_test(cli_test LABEL integration SOURCES tests/integration/cli_test.cpp)
target_compile_definitions(cli_test PRIVATE TARN_CLI="$<TARGET_FILE:tarnvale-cli>")
add_dependencies(cli_test tarnvale-cli)
