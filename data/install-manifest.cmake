# Run last by the install: writes the install's own manifest into the program
# folder of the prefix (QUILLON_MANIFEST_FILE, relative to the prefix), one
# installed file a line, each relative to the prefix, itself included, so
# that scripts/uninstall.sh PREFIX knows what the install put there whatever
# was installed from the build since.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(manifest "${root}/${QUILLON_MANIFEST_FILE}")
set(lines "")
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  # Files are listed with DESTDIR before them or (those of CMake's own rules,
  # while cpack installs) without.
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    string(FIND "${file}" "$ENV{DESTDIR}" at)
    if(at EQUAL 0)
      string(LENGTH "$ENV{DESTDIR}" length)
      string(SUBSTRING "${file}" ${length} -1 file)
    endif()
  endif()
  file(RELATIVE_PATH relative "${CMAKE_INSTALL_PREFIX}" "${file}")
  if(relative MATCHES "^\\.\\./" OR IS_ABSOLUTE "${relative}")
    message(FATAL_ERROR "Installed outside the prefix: ${file}")
  endif()
  string(APPEND lines "${relative}\n")
endforeach()
string(APPEND lines "${QUILLON_MANIFEST_FILE}\n")
message(STATUS "Installing: ${manifest}")
file(WRITE "${manifest}" "${lines}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${manifest}")
