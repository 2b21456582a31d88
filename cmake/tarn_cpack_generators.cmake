# The tarball is the installation folder itself; the Debian package puts that folder under /opt.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/opt/tarnvale")
else()
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
endif()
