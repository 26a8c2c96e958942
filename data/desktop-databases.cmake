# Run by the install once the desktop entry and the file type are in place:
# the desktop's databases of file types and of the programs that open them,
# brought up to date for the prefix, as a package's triggers do. An install
# into a staging folder (DESTDIR, as cpack makes it) leaves them to the
# package. The databases are the prefix's own, shared with other programs,
# and so are in no manifest.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
set(share "${CMAKE_INSTALL_PREFIX}/share")
find_program(QUILLON_UPDATE_MIME update-mime-database)
if(QUILLON_UPDATE_MIME)
  message(STATUS "Updating: ${share}/mime")
  execute_process(COMMAND "${QUILLON_UPDATE_MIME}" "${share}/mime" RESULT_VARIABLE failed)
  if(failed)
    message(WARNING "update-mime-database failed on ${share}/mime")
  endif()
else()
  message(STATUS "No update-mime-database (Debian's shared-mime-info): the file type of the "
    "lists is known once it runs on ${share}/mime")
endif()
find_program(QUILLON_UPDATE_DESKTOP update-desktop-database)
if(QUILLON_UPDATE_DESKTOP)
  execute_process(COMMAND "${QUILLON_UPDATE_DESKTOP}" -q "${share}/applications")
endif()
