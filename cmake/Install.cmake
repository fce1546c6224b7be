# What `cmake --install` adds beside the two programs (installed from app/ and cli/): the
# desktop entry, the AppStream metainfo, and the program icon at every size in the hicolor
# theme, where desktops and software centres look for them, the manual pages and the bash
# completion. Paths follow GNUInstallDirs.
#
# Every rule names its component, and each component becomes one Debian package
# (Package.cmake):
#   cli  the command line: zeroraz-cli, its manual page and its bash completion; no Qt.
#   gui  the window program and what a desktop shows of it.
# `cmake --install BUILD --component cli` installs the command line alone. A rule without a
# component would land in neither package (the package test finds such a file).

set(zr_resources ${PROJECT_SOURCE_DIR}/resources)
set(zr_hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The menu entry, the metainfo and the icons belong to the window program: without it they
# would name a program that is not there.
if(ZR_BUILD_GUI)
    install(FILES ${zr_resources}/example.zeroraz.Zeroraz.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT gui)
    install(FILES ${zr_resources}/example.zeroraz.Zeroraz.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT gui)

    # The 32 x 32 picture is the 16-colour one the window shows; the others are drawn beside it.
    install(FILES ${zr_resources}/icons/zeroraz.png
        DESTINATION ${zr_hicolor}/32x32/apps COMPONENT gui)
    foreach(size 16 22 24 48 64 128 256)
        install(FILES ${zr_resources}/icons/zeroraz-${size}.png
            DESTINATION ${zr_hicolor}/${size}x${size}/apps RENAME zeroraz.png COMPONENT gui)
    endforeach()
    install(FILES ${zr_resources}/icons/zeroraz.svg
        DESTINATION ${zr_hicolor}/scalable/apps COMPONENT gui)
endif()

# The manual pages (zeroraz-cli's in Simplified Chinese too, which man shows under a zh_CN
# locale), and the bash completion of zeroraz-cli under the name bash-completion loads it by
# (the command's own name).
install(FILES ${PROJECT_SOURCE_DIR}/man/zeroraz-cli.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
install(FILES ${PROJECT_SOURCE_DIR}/man/zh_CN/zeroraz-cli.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1 COMPONENT cli)
if(ZR_BUILD_GUI)
    install(FILES ${PROJECT_SOURCE_DIR}/man/zeroraz.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT gui)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/completion/zeroraz-cli.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zeroraz-cli
    COMPONENT cli)
