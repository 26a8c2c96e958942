# Writes the desktop entry when the install runs, since it names the installed
# program by its path: QUILLON_DESKTOP_TEMPLATE with @QUILLON_EXEC@ and
# @QUILLON_TRYEXEC@ replaced by bin/quillon of the prefix, written as
# share/applications/QUILLON_DESKTOP_FILE.
set(program "${CMAKE_INSTALL_PREFIX}/bin/quillon")
if(program MATCHES "[\r\n]")
  message(FATAL_ERROR "A desktop entry cannot name a program whose path holds a line break: "
    "${program}")
endif()

# Exec is one argument in double quotes, inside which \ " ` and $ take a
# backslash; the entry's own escapes then double every backslash, and a % is
# written %%.
set(exec "${program}")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\"" "\\\"" exec "${exec}")
string(REPLACE "`" "\\`" exec "${exec}")
string(REPLACE "$" "\\$" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(QUILLON_EXEC "\"${exec}\"")
# TryExec is a plain path: only its backslashes are doubled.
string(REPLACE "\\" "\\\\" QUILLON_TRYEXEC "${program}")

file(READ "${QUILLON_DESKTOP_TEMPLATE}" entry)
string(CONFIGURE "${entry}" entry @ONLY)
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications")
message(STATUS "Installing: ${folder}/${QUILLON_DESKTOP_FILE}")
file(MAKE_DIRECTORY "${folder}")
file(WRITE "${folder}/${QUILLON_DESKTOP_FILE}" "${entry}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${folder}/${QUILLON_DESKTOP_FILE}")
