# The app module: the shared library "app" with the QML module Tarnvale (shell, screens, shared controls,
# theme) and the entry point. Screens, controls and theme files are globbed, so adding a QML file to
# src/screens, src/widgets or src/theme is all it takes to put it into the module (re-run cmake).
target_sources(tarnvale_core PRIVATE
  src/services/desktop_channel.h
  src/services/desktop_channel.cpp
  src/services/controller/tarn_controller_desktop.cpp
  src/core/tunnel_supervisor_desktop.cpp
)

add_library(app SHARED)
set_target_properties(app PROPERTIES OUTPUT_NAME app)
target_compile_definitions(app PRIVATE TARN_BUILDING_APP)
target_include_directories(app PUBLIC ${CMAKE_SOURCE_DIR}/src PRIVATE ${CMAKE_SOURCE_DIR}/src/main
  ${CMAKE_BINARY_DIR}/fonts)
# The whole core goes into the module, so the host and tests reach every part of it through libapp.
target_link_libraries(app
  PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,tarnvale_core>"
  PUBLIC Qt6::Core Qt6::Network Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2
         QCoro6::Core QCoro6::Network QCoro6::Qml nlohmann_json::nlohmann_json)
target_compile_definitions(app PUBLIC TARN_VERSION="${PROJECT_VERSION}")
# Programs linking app must not link tarnvale_core too (tarn_add_test reads this).
set_property(TARGET app PROPERTY TARN_CARRIES_CORE ON)

file(GLOB TARN_QML_SCREENS CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src/screens/*.qml)
file(GLOB TARN_QML_WIDGETS CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src/widgets/*.qml)
file(GLOB TARN_QML_THEME CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src/theme/*.qml)
set(TARN_QML_SHELL src/main/TarnvaleApp.qml src/main/RailNavTile.qml src/main/RailIconButton.qml src/main/TarnToast.qml)
set(TARN_QML_FILES ${TARN_QML_SHELL} ${TARN_QML_SCREENS} ${TARN_QML_WIDGETS} ${TARN_QML_THEME})

# Every file sits at the top of the module (qrc:/Tarnvale/<Name>.qml), which is where the shell looks
# screens up by name.
foreach(qml IN LISTS TARN_QML_FILES)
  get_filename_component(qml_name ${qml} NAME)
  set_source_files_properties(${qml} PROPERTIES QT_RESOURCE_ALIAS ${qml_name})
endforeach()
set_source_files_properties(src/theme/TarnTokens.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)

# The icon font comes from the Debian package and is embedded, so the program needs no font installed. The
# embedded copy is renamed to a family of its own (the glyphs are unchanged): a system with the font
# installed would otherwise be used instead, often its WOFF2 file, decompressed on every start.
set(TARN_ICON_FONT /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf
  CACHE FILEPATH "Icon font embedded in the app module")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fonts)
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/rename_font_family.py ${TARN_ICON_FONT}
    ${CMAKE_BINARY_DIR}/fonts/MaterialIcons-Regular.ttf "Material Icons" "Tarnvale Icons"
  RESULT_VARIABLE tarn_font_renamed)
if(NOT tarn_font_renamed EQUAL 0)
  message(FATAL_ERROR "the icon font ${TARN_ICON_FONT} could not be embedded")
endif()
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/icon_font_codes.py
    ${CMAKE_BINARY_DIR}/fonts/MaterialIcons-Regular.ttf ${CMAKE_BINARY_DIR}/fonts/icon_font_codes.inc
  RESULT_VARIABLE tarn_icon_codes)
if(NOT tarn_icon_codes EQUAL 0)
  message(FATAL_ERROR "the icon names of ${TARN_ICON_FONT} could not be read")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TARN_ICON_FONT}
  ${CMAKE_SOURCE_DIR}/cmake/rename_font_family.py ${CMAKE_SOURCE_DIR}/cmake/icon_font_codes.py)
set_source_files_properties(${CMAKE_BINARY_DIR}/fonts/MaterialIcons-Regular.ttf
  PROPERTIES QT_RESOURCE_ALIAS fonts/MaterialIcons-Regular.ttf)

# The QML compiler turns a binding into C++ only when it knows the types the binding reads. The types the
# module names from the core library (the controller, its list models, the live figures) are described to
# it by the library's type data; without it, every binding on them would run in the JavaScript engine.
qt_extract_metatypes(tarnvale_core)

qt_add_qml_module(app
  URI Tarnvale
  VERSION 1.0
  RESOURCE_PREFIX /
  NO_PLUGIN
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/Tarnvale
  QML_FILES ${TARN_QML_FILES}
  SOURCES
    src/main/app_export.h
    src/main/app_module.h src/main/app_module.cpp
    src/main/app_foreground.h src/main/app_foreground.cpp
    src/main/tarn_font_setup.h src/main/tarn_font_setup.cpp
    src/main/tarn_settings.h src/main/tarn_settings.cpp
    src/main/tarn_qml_types.h
)

# The icon font is stored as it is, not compressed: the program hands the font database the resource's own
# bytes, where a compressed one would be unpacked into a copy on every start before the first frame.
qt_add_resources(app app_icon_font
  PREFIX /Tarnvale
  FILES ${CMAKE_BINARY_DIR}/fonts/MaterialIcons-Regular.ttf
  OPTIONS --no-compress)

tarn_add_test(app_foreground_test LABEL unit SOURCES tests/unit/app_foreground_test.cpp LIBS app)
tarn_add_test(ui_shell_test LABEL ui SOURCES tests/ui/ui_shell_test.cpp LIBS app Qt6::QuickTest)
target_compile_definitions(ui_shell_test PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests/ui")

# Renders the shell and every screen of the build to PNG files (scripts/screenshots).
add_executable(tarnvale-screenshots tools/screenshots/main.cpp)
target_link_libraries(tarnvale-screenshots PRIVATE app)

tarn_add_test(desktop_channel_test LABEL unit SOURCES tests/unit/desktop_channel_test.cpp)
