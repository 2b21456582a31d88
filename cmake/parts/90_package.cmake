# Packages: a Debian package and the flat tarball the Linux self-update installs. Both hold one folder:
# the programs, the app module beside them (found through $ORIGIN), the deployment settings, the desktop
# entry and the icon. The tunnel core is looked up beside the program, then on the search path.
set(TARN_PACKAGED_PROGRAMS)
foreach(program tarnvale_client tarnvale-cli)
  if(TARGET ${program})
    list(APPEND TARN_PACKAGED_PROGRAMS ${program})
  endif()
endforeach()
if(TARGET app)
  list(APPEND TARN_PACKAGED_PROGRAMS app)
endif()
if(TARN_PACKAGED_PROGRAMS)
  set_target_properties(${TARN_PACKAGED_PROGRAMS} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${TARN_PACKAGED_PROGRAMS} RUNTIME DESTINATION . LIBRARY DESTINATION .)
endif()
install(FILES deploy/tarnvale.json deploy/tarnvale.desktop deploy/icons/tarnvale.svg DESTINATION .)

set(CPACK_PACKAGE_NAME tarnvale)
set(CPACK_PACKAGE_VENDOR "Tarnvale")
set(CPACK_PACKAGE_CONTACT "Tarnvale maintainers <maintainers@tarnvale.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Client for an encrypted proxy service")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR "TGZ;DEB")
set(CPACK_PACKAGE_FILE_NAME "Tarnvale-Linux-x64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/tarn_cpack_generators.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtquick-dialogs, qml6-module-qtqml-workerscript, qml6-module-qtquick-shapes, qml6-module-qt-labs-platform, qml6-module-qt-labs-folderlistmodel, qml6-module-qtqml, qml6-module-qtqml-models")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "openvpn, libglib2.0-bin, gsettings-desktop-schemas")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/deploy/debian/postinst ${CMAKE_SOURCE_DIR}/deploy/debian/prerm)
include(CPack)

# Installs the tarball into a temporary prefix and starts the installed client offscreen.
if(TARGET tarnvale_client AND TARGET tarnvale-cli)
  add_test(NAME package_test COMMAND ${CMAKE_SOURCE_DIR}/tests/package/package_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_test PROPERTIES LABELS package TIMEOUT 180)
endif()
