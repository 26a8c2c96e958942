# The Debian package, made in the build folder by cpack -G DEB: the install
# tree under /usr, its dependencies found from the libraries the programs
# link (dpkg-shlibdeps, from Debian's dpkg-dev), the files Debian asks of every
# package added by packaging/debian-files.cmake.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Torvic Soft")
set(CPACK_PACKAGE_CONTACT "Torvic Soft <${MakerEmail}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "phone book for phone lists of any size")
set(CPACK_PACKAGE_DESCRIPTION
  "Quillon keeps any number of phone lists and finds a listing as you type the
beginning of its name. A list is never loaded into memory: browsing,
finding, adding, editing and deleting all work on the list file itself, so a
city directory of millions of listings opens as fast as a list of ten.

The package holds the program, its tray companion and qln, a command-line
tool for list files (import and export of CSV and vCards, search, printing).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${MakerHomePage})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop's opener of addresses and the faces the forms are drawn in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-liberation2")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian-files.cmake)
# dpkg keeps the package's list of files: the install's own manifest stays out.
set(CPACK_QUILLON_MANIFEST_FILE ${QUILLON_MANIFEST_FILE})
include(CPack)
