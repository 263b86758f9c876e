# Read by cpack once per generator: the Debian package gets the installed
# (Runtime) layout under /usr, the tar.gz the portable one in a single folder.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_KELMIRAPUT_BUILD_DIR};Kelmiraput;Runtime;/")
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
else()
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_KELMIRAPUT_BUILD_DIR};Kelmiraput;Portable;/")
    set(CPACK_PACKAGING_INSTALL_PREFIX /)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
