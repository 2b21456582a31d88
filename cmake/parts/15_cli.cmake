# tarnvale-cli: a dispatcher plus one file per command (cli/cli_<name>.cpp), each registering itself.
file(GLOB TARN_CLI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cli/*.cpp ${CMAKE_SOURCE_DIR}/cli/*.h)
add_executable(tarnvale-cli ${TARN_CLI_SOURCES})
target_include_directories(tarnvale-cli PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(tarnvale-cli PRIVATE tarnvale_core)
