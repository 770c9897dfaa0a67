# The Debian package, built by CPack from the install rules:
#   cmake --build build && (cd build && cpack -G DEB)
# makes build/zedix_<version>-<release>_<arch>.deb.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zedix)
set(CPACK_PACKAGE_VENDOR "Équipe Zedix")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "subtraction by successive complements for primary school")
set(CPACK_PACKAGE_DESCRIPTION "\
Zedix is an exercise program, in French, for primary-school pupils who
learn to subtract by successive complements. Each exercise shows a start
number and a larger arrival number at the two ends of a big Z; the pupil
fills in the boxes along the Z (up to the next ten, ten by ten, then up to
the arrival number) and finally writes the difference.

Pupils register by name. A game runs against a clock, each right answer
scores a point on a gauge, and a good game moves the pupil up one of eight
levels. Each pupil's games are recorded in a plain-text file of the folder
Eleves/TAVEX below the folder the program is started from (the home folder
when started from the applications menu), so a class can share one folder.

For the teacher, zedix-bilan reads a class folder without changing it and
shows every pupil's progress as a table, as spreadsheet files (CSV) and as a
printable page with charts.")

# The Debian revision of this packaging; the changelog's first entry names
# the same version.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Équipe Zedix <zedix@ipv-valbrune.example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://ipv-valbrune.example.org/")
# Libraries from the binaries (dpkg-shlibdeps); the fonts the window names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-unfonts-core, fonts-liberation")

set(CPACK_STRIP_FILES ON)
# Files and folders as Debian expects them, whatever the builder's umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

include(CPack)
