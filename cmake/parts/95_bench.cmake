# Window benchmark: the client's shell against an empty Qt Quick window (run by scripts/bench).
if(TARGET app AND TARGET fake-sing-box)
  add_executable(ui_bench bench/ui_bench.cpp)
  target_link_libraries(ui_bench PRIVATE app Qt6::Gui Qt6::Quick)
  target_compile_definitions(ui_bench PRIVATE FAKE_SING_BOX="$<TARGET_FILE:fake-sing-box>")
  add_dependencies(ui_bench fake-sing-box)
endif()
