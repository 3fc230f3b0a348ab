# Installation with the standard directory variables, and the Debian package
# built from it with CPack (cpack -G DEB in the build directory).

# The notice helper goes into lib/dirmail, where Debian keeps a package's
# private programs and where the installed dirmail looks for it.
if(NOT DEFINED CMAKE_INSTALL_LIBEXECDIR)
  set(CMAKE_INSTALL_LIBEXECDIR lib CACHE PATH "Program executables of the package (lib/dirmail)")
endif()
include(GNUInstallDirs)
# The installed dirmail finds the helper by this way from its own bin
# directory, wherever the two directories were put.
file(RELATIVE_PATH helper_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/dirmail)
set_property(SOURCE platform/host/Notices.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  DIRMAIL_HELPER_FROM_BIN="${helper_from_bin}")

set(DIRMAIL_MAINTAINER "dirmail developers <dirmail@example.org>")

install(TARGETS dirmail dirmail-unhide RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The private set-up is the administrator's to ask for: a command of its
# own, which no maintainer script runs.
configure_file(${CMAKE_SOURCE_DIR}/packaging/dirmail-private-setup.in
  ${CMAKE_BINARY_DIR}/packaging/dirmail-private-setup @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/dirmail-private-setup DESTINATION ${CMAKE_INSTALL_SBINDIR})
# The helper is built only where its sources are present.
if(TARGET dirmail-notify)
  install(TARGETS dirmail-notify RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/dirmail)
endif()

# Manual pages carry the package version; they are installed compressed
# (gzip -9n: no name or time stamp inside, so the package is reproducible).
set(gzipped "")
foreach(page dirmail.1 dirmail-unhide.8 dirmail-private-setup.8)
  configure_file(${CMAKE_SOURCE_DIR}/man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/man/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page} VERBATIM)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  list(APPEND gzipped ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()

configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog VERBATIM)
list(APPEND gzipped ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_target(dirmail-docs ALL DEPENDS ${gzipped})

set(docdir ${CMAKE_INSTALL_DATADIR}/doc/dirmail)
install(FILES README.md DESTINATION ${docdir})
# The licence once, as Debian's copyright file: the licence as it is, never
# compressed (a second copy under its own name is a duplicate to Debian).
install(FILES LICENSE DESTINATION ${docdir} RENAME copyright)
# What lintian would report wrongly about the binaries, with the reason.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME dirmail)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${docdir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dirmail)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "${DIRMAIL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DIRMAIL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dirmail loads curses only when it draws on a terminal, so dpkg-shlibdeps
# does not see it among the binaries' libraries: named here (the soname
# the program opens, and its terminal-info part), as shlibdeps would.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libncursesw6 (>= 6), libtinfo6 (>= 6)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-bsd | lpr")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/dirmail")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mail for a group of users sharing one mail directory")
# The summary is the synopsis; CPack indents this extended description as
# Debian's control format wants, an empty line separating paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "dirmail keeps one mailbox file per user in a shared directory, named by
the DIRMAIL variable. Users read, answer, copy, edit, print, file and delete
messages on a text screen, send to user names, wildcards, logged-on users
and distribution lists, attach a file for one addressee, and send a text
file or standard input from the command line, from scripts and cron.

The mailboxes keep the system's DOS format and attributes (in
user.DOSATTRIB, as Samba stores them), so DOS and Windows clients of a
Samba share of the same directory see them too. dirmail --doctor checks
the set-up of a shared directory; dirmail-unhide clears the attributes
for maintenance.

As installed, every member of the mail directory's group can read and
write every mailbox. dirmail-private-setup switches to private mailboxes:
dirmail set-group-ID to the system group dirmail, which no user is in,
so users reach their mail only through the program.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/postinst ${CMAKE_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
