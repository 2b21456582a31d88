# Window benchmark: the client's shell against an empty Qt Quick window (run by scripts/bench).
if(TARGET app)
  add_executable(ui_bench bench/ui_bench.cpp)
  target_link_libraries(ui_bench PRIVATE app Qt6::Gui Qt6::Quick)
endif()
