# List models of the screens: the controller's lists with rows that keep their identity across changes.
target_sources(tarnvale_core PRIVATE
  src/services/controller/line_list_model.h
  src/services/controller/line_list_model.cpp
)
