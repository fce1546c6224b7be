# The Debian packages, built with `cpack -G DEB` from a configured and built tree (see
# scripts/package.sh). CPack rather than a debian/ folder and dpkg-buildpackage: the packages
# hold exactly what `cmake --install` installs, with no second list of files to keep in step,
# and they are made in seconds from a build tree that already exists (the install tests make
# them from the test build), where dpkg-buildpackage would configure and build everything
# again. What debhelper would add is done here: the programs stripped, Depends from the shared
# libraries (dpkg-shlibdeps), and, in DebianStage.cmake, compressed man pages and each
# package's copyright and changelog.
#
# One package per install component (Install.cmake), from the same cpack run:
#   zeroraz-cli  the command line alone; Depends only on what its own shared libraries need, so
#                that it installs on a server without Qt or fonts.
#   zeroraz      the window program; depends on zeroraz-cli of the same version (a batch of the
#                window is taken back with `zeroraz-cli --undo`).

# The Debian version is that of the newest entry of packaging/debian/changelog: the program's
# own version, which stays what the program reports, and a Debian revision that counts the
# packagings of it. dpkg sorts 2.0.0.0-2 after 2.0.0.0 (no revision counts as revision 0).
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog zr_changelog_top LIMIT_COUNT 1)
if(NOT zr_changelog_top MATCHES "^zeroraz \\(([^ )-]+)-([A-Za-z0-9.+~]+)\\) ")
    message(FATAL_ERROR
        "packaging/debian/changelog must begin with \"zeroraz (VERSION-REVISION) \": ${zr_changelog_top}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR
        "packaging/debian/changelog is for version ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}")
endif()
set(zr_debian_revision ${CMAKE_MATCH_2})

# Up to 2.0.0.0 one package, zeroraz, held both programs; from this version on
# /usr/bin/zeroraz-cli belongs to zeroraz-cli. Fixed at the version of the split, as Debian's
# policy asks of Replaces and Breaks for a file that moves between packages.
set(zr_split_version 2.0.0.0-2)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zeroraz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${zr_debian_revision})
set(CPACK_PACKAGE_VENDOR Zeroraz)
set(CPACK_PACKAGE_CONTACT "Zeroraz <maker@zeroraz.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
if(ZR_BUILD_GUI)
    set(CPACK_COMPONENTS_ALL cli gui)
else()
    set(CPACK_COMPONENTS_ALL cli)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # zeroraz-cli_2.0.0.0-2_amd64.deb, zeroraz_…
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.zeroraz.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Each description's first line is the package's summary; CPack indents the rest, and an empty
# line parts two paragraphs.

set(CPACK_DEBIAN_CLI_PACKAGE_NAME zeroraz-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_SOURCE zeroraz)
set(CPACK_DEBIAN_CLI_PACKAGE_REPLACES "zeroraz (<< ${zr_split_version})")
set(CPACK_DEBIAN_CLI_PACKAGE_BREAKS "zeroraz (<< ${zr_split_version})")
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "batch search and replace over web pages, command line
zeroraz-cli rewrites many web pages in one go: give it up to four search
and replacement pairs, up to four file-name filters and the directories to
walk, and every file below them whose path holds a filter text and whose
lines hold a search text is rewritten. It lists what it wrote, can show the
changes as a diff first, and keeps a journal from which a batch is taken
back as a whole.

Files are handled as bytes, so a GB2312 page stays GB2312 and a UTF-8 page
stays UTF-8. This package needs no desktop; the window program is in the
package zeroraz.")

set(CPACK_DEBIAN_GUI_PACKAGE_NAME zeroraz)
# The fonts hold the window's Chinese text (a Song face for "宋体" and a sans-serif face);
# Qt's own translations give its standard dialogs in Chinese, and xdg-open opens the window's
# links: the window works without these two.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_GUI_DEPENDS cli) # zeroraz-cli (= the same version)
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "fonts-wqy-microhei, fonts-arphic-uming")
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_GUI_DESCRIPTION
    "batch search and replace over web pages, window program
Zeroraz网页批量修改器 rewrites many web pages in one go. Type up to four
search and replacement pairs and up to four file-name filters, pick a
directory, and every file below it whose path holds a filter text and whose
lines hold a search text is rewritten; the window lists what it rewrote.

Files are handled as bytes, so a GB2312 page stays GB2312 and a UTF-8 page
stays UTF-8. The same engine runs without a window as zeroraz-cli, in the
package of that name, which also takes back the window's batches.")

set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianStage.cmake)
set(CPACK_ZR_DEBIAN_FILES ${PROJECT_SOURCE_DIR}/packaging/debian)
set(CPACK_ZR_STRIP ${CMAKE_STRIP})

include(CPack)
