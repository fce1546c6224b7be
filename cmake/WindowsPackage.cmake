# The Windows installer and the portable zip, made by the target windows-package from the two
# programs (packaging/windows/make-package.sh, with Debian's nsis and zip):
#   zeroraz-<version>-win64-setup.exe and zeroraz-<version>-win64.zip in the build's top folder.
# Not part of the normal build: scripts/package-windows.sh and the tests in
# tests/package-windows/ ask for it. Included at the end of the top-level CMakeLists.txt, after
# cmake/WindowsResources.cmake, once every program's target exists.

find_program(ZR_MAKENSIS makensis)
find_program(ZR_ZIP zip)
set(ZR_WINDOWS_PACKAGE_NAME zeroraz-${PROJECT_VERSION}-win64)
set(ZR_WINDOWS_SETUP ${CMAKE_BINARY_DIR}/${ZR_WINDOWS_PACKAGE_NAME}-setup.exe)
set(ZR_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/${ZR_WINDOWS_PACKAGE_NAME}.zip)

# Why the package cannot be made, if it cannot: the window (whose target comes from winui/)
# and NSIS and zip are needed. tests/package-windows/ says so too.
set(ZR_WINDOWS_PACKAGE_MISSING "")
if(NOT TARGET zeroraz)
    string(CONCAT reason "the window program zeroraz.exe (CMake target zeroraz, in winui/) is "
        "not part of this build")
    list(APPEND ZR_WINDOWS_PACKAGE_MISSING ${reason})
endif()
if(NOT ZR_MAKENSIS OR NOT ZR_ZIP)
    string(CONCAT reason "makensis or zip is not installed (scripts/install-deps.sh --windows "
        "installs Debian's nsis and zip)")
    list(APPEND ZR_WINDOWS_PACKAGE_MISSING ${reason})
endif()
list(JOIN ZR_WINDOWS_PACKAGE_MISSING ", and " ZR_WINDOWS_PACKAGE_MISSING)

if(ZR_WINDOWS_PACKAGE_MISSING)
    # A package of an earlier build must not pass for one of this build.
    add_custom_target(windows-package
        COMMAND ${CMAKE_COMMAND} -E rm -f ${ZR_WINDOWS_SETUP} ${ZR_WINDOWS_ZIP}
        COMMAND ${CMAKE_COMMAND} -E echo
            "windows-package: cannot make the installer: ${ZR_WINDOWS_PACKAGE_MISSING}"
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
    return()
endif()

set(packaging ${PROJECT_SOURCE_DIR}/packaging/windows)
add_custom_command(OUTPUT ${ZR_WINDOWS_SETUP} ${ZR_WINDOWS_ZIP}
    COMMAND ${CMAKE_COMMAND} -E env ZR_MAKENSIS=${ZR_MAKENSIS} ZR_ZIP=${ZR_ZIP}
        ZR_STRIP=${CMAKE_STRIP}
        ${packaging}/make-package.sh ${PROJECT_VERSION} $<TARGET_FILE:zeroraz>
        $<TARGET_FILE:zeroraz-cli> ${ZR_WINDOWS_ICON} ${CMAKE_BINARY_DIR}
    DEPENDS zeroraz zeroraz-cli ${ZR_WINDOWS_ICON}
        ${packaging}/make-package.sh ${packaging}/zeroraz.nsi ${packaging}/UserPath.nsh
        ${packaging}/readme.txt.in
    COMMENT "Making ${ZR_WINDOWS_PACKAGE_NAME}-setup.exe and ${ZR_WINDOWS_PACKAGE_NAME}.zip"
    VERBATIM)
add_custom_target(windows-package DEPENDS ${ZR_WINDOWS_SETUP} ${ZR_WINDOWS_ZIP})
