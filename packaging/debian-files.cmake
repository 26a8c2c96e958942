# Run by cpack before it packs the installed tree: the files Debian asks of
# every package (a copyright file and a changelog in usr/share/doc/quillon/,
# compressed as Debian compresses them), the manual pages compressed, and
# without the install's manifest, which dpkg's list of files stands for.
set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${usr}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
file(REMOVE "${usr}/${CPACK_QUILLON_MANIFEST_FILE}")

# The year and date of the build, or of SOURCE_DATE_EPOCH for a build made
# again.
string(TIMESTAMP year "%Y" UTC)
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)

file(WRITE "${doc}/copyright"
  "Quillon, a desktop phone book, with its tray companion and the list tool qln.\n"
  "\n"
  "Copyright ${year} ${CPACK_PACKAGE_VENDOR}\n"
  "Home page: ${CPACK_DEBIAN_PACKAGE_HOMEPAGE}\n"
  "\n"
  "It is distributed on the terms of its maker, ${CPACK_PACKAGE_VENDOR}.\n")

file(WRITE "${doc}/changelog"
  "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n"
  "\n"
  "  * Version ${CPACK_PACKAGE_VERSION}, packaged from its build.\n"
  "\n"
  " -- ${CPACK_PACKAGE_CONTACT}  ${date}\n")

# gzip -9n: the best compression, and neither name nor time in the file, so
# that the same tree gives the same package.
file(GLOB manuals "${usr}/share/man/man1/*.1")
foreach(file "${doc}/changelog" ${manuals})
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
endforeach()
