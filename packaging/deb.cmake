# The Debian package, built with CPack's DEB generator (`make deb`): the version is
# the project's, the dependencies are computed from the program (dpkg-shlibdeps),
# and with SOURCE_DATE_EPOCH set two builds give the same bytes.
#
#   /usr/bin/daylo                           stripped (strip, as dh_strip does)
#   /usr/share/man/man1/daylo.1.gz           gzip -9n
#   /usr/share/doc/daylo/copyright           packaging/copyright
#   /usr/share/doc/daylo/changelog.gz        packaging/changelog, this version on top
#   /usr/share/doc/daylo/README.md           the README (the vdir's configuration, the keys)

find_program(GZIP gzip REQUIRED)

# The date of the package's changelog entry, in the form Debian's changelogs use.
string(TIMESTAMP DAYLO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(DAYLO_MAINTAINER "DAYLO developers <daylo@example.org>")
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/deb/changelog @ONLY)
configure_file(${CMAKE_BINARY_DIR}/daylo.1 ${CMAKE_BINARY_DIR}/deb/daylo.1 COPYONLY)

# gzip -n leaves out the name and time of the file; -9 is what Debian asks for.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/deb/daylo.1.gz ${CMAKE_BINARY_DIR}/deb/changelog.gz
  COMMAND ${GZIP} -9nf ${CMAKE_BINARY_DIR}/deb/daylo.1 -k
  COMMAND ${GZIP} -9nf ${CMAKE_BINARY_DIR}/deb/changelog -k
  DEPENDS ${CMAKE_BINARY_DIR}/deb/daylo.1 ${CMAKE_BINARY_DIR}/deb/changelog
  VERBATIM)
add_custom_target(daylo_deb_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/deb/daylo.1.gz ${CMAKE_BINARY_DIR}/deb/changelog.gz)

# Stripped as Debian strips programs: the symbols, and the compilers' notes in .comment.
install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
                              --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/daylo\"
                              COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${CMAKE_BINARY_DIR}/deb/daylo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/deb/changelog.gz
              ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME daylo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desk calendar for the terminal")
# The synopsis comes first by itself; these are the lines under it.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "DAYLO shows one month as a grid of day cells with public holidays and\n"
       "observances, today in colour and the first words of your notes. Each day has\n"
       "a notepad, and a note is for one date or for every year. A half-year view,\n"
       "printing and a shell are a key away; it works with the keyboard alone or with\n"
       "a mouse. It covers 1 January 1753 to 31 December 2078, and prints a month or\n"
       "the coming days on standard output for scripts.")
set(CPACK_PACKAGE_CONTACT "${DAYLO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DAYLO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # daylo_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Printing opens libcups when it is asked for; without it the rest works.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libcups2")
# So does an iCalendar import open libical (the export needs nothing): apt installs
# what a package recommends unless told not to.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libical3")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
