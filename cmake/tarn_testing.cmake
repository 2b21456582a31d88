# tarn_add_test(<name> LABEL <label> SOURCES <files...> [LIBS <libs...>] [ENV <VAR=value...>])
# One test program per call, linked against tarnvale_core (or the app module, which holds it) and Qt Test,
# run by CTest under its label, with Chinese (the source texts) as the message language.
# DATA_DIR points at tests/fixtures; TARN_SING_BOX at the real core (may not exist).
function(tarn_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # The app module carries the whole core: a program that links it gets the core from there, since a
  # second, static copy beside it would break the one-definition rule (two sets of metaobjects).
  set(core tarnvale_core)
  foreach(lib IN LISTS T_LIBS)
    if(TARGET ${lib})
      get_target_property(carries ${lib} TARN_CARRIES_CORE)
      if(carries)
        set(core)
      endif()
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE ${core} Qt6::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    DATA_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    TARN_SING_BOX="${TARN_SING_BOX}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FATAL_WARNINGS=0;LANGUAGE=zh_CN;${T_ENV}")
endfunction()
