# The Windows programs' own resources: the program icon and the version, compiled by windres
# (CMAKE_RC_COMPILER of cmake/mingw-w64-x86_64.cmake) into each program file. Included at the
# end of the top-level CMakeLists.txt, once every program's target exists.
#
# - Icon 1: the program icon, the 32 x 32 16-colour picture of a pen writing on yellow ruled
#   paper (resources/icons/program.xpm, which the Linux window shows), turned into an icon file
#   at build time by resources/windows/xpm_to_ico.py. Explorer, the taskbar and shortcuts show
#   it; the window loads it for its class and its tray icon as MAKEINTRESOURCE(1).
# - Version 1: file and product version from the project's version (2.0.0.0), the product
#   name, and a description of the program.
# A program's further resources take ids from 100 on.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(ZR_WINDOWS_ICON ${CMAKE_BINARY_DIR}/windows-resources/zeroraz.ico)
add_custom_command(OUTPUT ${ZR_WINDOWS_ICON}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/resources/windows/xpm_to_ico.py
        ${PROJECT_SOURCE_DIR}/resources/icons/program.xpm ${ZR_WINDOWS_ICON}
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/icons/program.xpm
        ${PROJECT_SOURCE_DIR}/resources/windows/xpm_to_ico.py
    COMMENT "Making the Windows program icon from resources/icons/program.xpm" VERBATIM)
add_custom_target(zr_windows_icon DEPENDS ${ZR_WINDOWS_ICON})

# zr_add_windows_resources(TARGET DESCRIPTION TEXT)
# Gives the program TARGET the program icon and a version resource whose file description is
# TEXT.
function(zr_add_windows_resources target)
    cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
    if(NOT ARG_DESCRIPTION)
        message(FATAL_ERROR "zr_add_windows_resources(${target}): DESCRIPTION is missing")
    endif()
    get_target_property(outputName ${target} OUTPUT_NAME)
    if(NOT outputName)
        set(outputName ${target})
    endif()
    set(ZR_RC_ICON ${ZR_WINDOWS_ICON})
    set(ZR_RC_VERSION ${PROJECT_VERSION})
    set(ZR_RC_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},")
    string(APPEND ZR_RC_VERSION_COMMAS "${PROJECT_VERSION_PATCH},${PROJECT_VERSION_TWEAK}")
    set(ZR_RC_DESCRIPTION ${ARG_DESCRIPTION})
    set(ZR_RC_INTERNAL_NAME ${outputName})
    set(ZR_RC_FILE_NAME ${outputName}${CMAKE_EXECUTABLE_SUFFIX})
    set(rc ${CMAKE_BINARY_DIR}/windows-resources/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/resources/windows/Program.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    # windres reports no dependencies of its own: the icon is named here.
    set_source_files_properties(${rc} TARGET_DIRECTORY ${target}
        PROPERTIES OBJECT_DEPENDS ${ZR_WINDOWS_ICON})
    add_dependencies(${target} zr_windows_icon)
endfunction()

zr_add_windows_resources(zeroraz-cli DESCRIPTION "Zeroraz网页批量修改器 命令行版")
# The window, zeroraz.exe, where the build has it.
if(TARGET zeroraz)
    zr_add_windows_resources(zeroraz DESCRIPTION "Zeroraz网页批量修改器")
endif()
