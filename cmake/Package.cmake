# The Debian package, built with `cpack -G DEB` from a configured and built tree (see
# scripts/package.sh). CPack rather than a debian/ folder and dpkg-buildpackage: the package
# holds exactly what `cmake --install` installs, with no second list of files to keep in step,
# and it is made in seconds from a build tree that already exists (the install tests make it
# from the test build), where dpkg-buildpackage would configure and build everything again.
# What debhelper would add is done here: the programs stripped, Depends from the shared
# libraries (dpkg-shlibdeps), and, in DebianStage.cmake, compressed man pages and the
# package's copyright and changelog.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zeroraz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Zeroraz)
set(CPACK_PACKAGE_CONTACT "Zeroraz <maker@zeroraz.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # zeroraz_2.0.0.0_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.zeroraz.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries: fonts that hold the window's Chinese text (a Song face for "宋体" and a
# sans-serif face), and Qt's own translations for its standard dialogs, which the window works
# without.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, fonts-arphic-uming")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch search and replace over the web pages of a directory")
# CPack puts the summary first and indents the rest; an empty line parts two paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Zeroraz网页批量修改器 rewrites many web pages in one go. Type up to four
search and replacement pairs and up to four file-name filters, pick a
directory, and every file below it whose path holds a filter text and whose
lines hold a search text is rewritten; the window lists what it rewrote.

Files are handled as bytes, so a GB2312 page stays GB2312 and a UTF-8 page
stays UTF-8. The same engine runs without a window as zeroraz-cli.")

set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianStage.cmake)
set(CPACK_ZR_DEBIAN_FILES ${PROJECT_SOURCE_DIR}/packaging/debian)
set(CPACK_ZR_STRIP ${CMAKE_STRIP})

include(CPack)
