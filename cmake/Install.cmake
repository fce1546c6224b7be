# What `cmake --install` adds beside the two programs (installed from app/ and cli/): the
# desktop entry and the program icon in the hicolor theme, where desktops look for them, the
# manual pages and the bash completion.
include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/resources/zeroraz.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/zeroraz.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)

# The manual pages, and the bash completion of zeroraz-cli under the name bash-completion
# loads it by (the command's own name).
install(FILES ${PROJECT_SOURCE_DIR}/man/zeroraz-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(ZR_BUILD_GUI)
    install(FILES ${PROJECT_SOURCE_DIR}/man/zeroraz.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/completion/zeroraz-cli.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zeroraz-cli)
