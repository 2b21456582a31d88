# The swap on cpack's real tarball, with the installed client and command line.
if(TARGET tarnvale_client AND TARGET tarnvale-cli)
  add_test(NAME update_package_test
    COMMAND ${CMAKE_SOURCE_DIR}/tests/package/update_package_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(update_package_test PROPERTIES LABELS package TIMEOUT 180)
endif()
