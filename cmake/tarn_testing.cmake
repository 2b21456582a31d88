# tarn_add_test(<name> LABEL <label> SOURCES <files...> [LIBS <libs...>] [ENV <VAR=value...>])
# One test program per call, linked against tarnvale_core and Qt Test, run by CTest under its label.
# DATA_DIR points at tests/fixtures; TARN_SING_BOX at the real core (may not exist).
function(tarn_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE tarnvale_core Qt6::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    DATA_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    TARN_SING_BOX="${TARN_SING_BOX}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FATAL_WARNINGS=0;${T_ENV}")
endfunction()
