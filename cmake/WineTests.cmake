# A Windows build's tests run on Debian under Wine, from ctest like every other test.
#
# - Every Windows program of the build runs through ${CMAKE_BINARY_DIR}/wine-run (the
#   cross-compiling emulator, so ctest and GoogleTest's discovery use it), in a Wine prefix of
#   the build's own, wine/prefix in the build tree, made on first use.
# - One wineserver stays for the whole test run (the fixture zr_wineserver, which every test
#   here requires): a Windows program then starts in a few hundredths of a second instead of
#   waiting for Wine's server and services to start again.
# - Each test runs twice: in code page 936 (GB2312 and its double-byte family; Wine takes it
#   from LANG and LC_CTYPE zh_CN.UTF-8) and in code page 1252 (C.UTF-8), named cp936.* and
#   cp1252.*; the test sees which in ZR_TEST_CODE_PAGE. The programs speak English in both
#   (Wine takes the display language from LC_MESSAGES), as the tests on Linux run in C.UTF-8;
#   ZR_WINE_CHINESE_USER is a Chinese Windows whole, display language and all, for the tests
#   that say so.

find_program(ZR_WINE wine REQUIRED)
find_program(ZR_WINESERVER wineserver REQUIRED)
set(ZR_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine/prefix)
set(ZR_WINE_HOME ${CMAKE_BINARY_DIR}/wine/home)
set(ZR_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${ZR_WINE_RUN} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZR_WINE_RUN})
endif()

set(ZR_WINE_CODE_PAGES 936 1252)
set(ZR_WINE_LOCALE_936 LANG=zh_CN.UTF-8 LC_ALL= LC_CTYPE=zh_CN.UTF-8 LC_MESSAGES=en_US.UTF-8)
set(ZR_WINE_CHINESE_USER LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8)
set(ZR_WINE_LOCALE_1252 LANG=C.UTF-8 LC_ALL=C.UTF-8)

add_test(NAME wine.server.start COMMAND ${ZR_WINE_RUN} --start-server)
# Making the prefix on a first run takes its time.
set_tests_properties(wine.server.start PROPERTIES FIXTURES_SETUP zr_wineserver TIMEOUT 600)
add_test(NAME wine.server.stop COMMAND ${ZR_WINE_RUN} --stop-server)
set_tests_properties(wine.server.stop PROPERTIES FIXTURES_CLEANUP zr_wineserver)

# zr_wine_gtests(TARGET TEST_PREFIX PREFIX [ENVIRONMENT NAME=VALUE...] [FIXTURES_REQUIRED ...])
# The GoogleTest cases of a Windows test program, each run under Wine in both code pages.
function(zr_wine_gtests target)
    cmake_parse_arguments(ARG "" "TEST_PREFIX" "ENVIRONMENT;FIXTURES_REQUIRED" ${ARGN})
    foreach(codePage ${ZR_WINE_CODE_PAGES})
        # Discovery may have to make the prefix first.
        zr_discover_gtests(${target} TEST_PREFIX "cp${codePage}.${ARG_TEST_PREFIX}"
            DISCOVERY_TIMEOUT 600
            ENVIRONMENT ${ZR_WINE_LOCALE_${codePage}} ZR_TEST_CODE_PAGE=${codePage}
                        ${ARG_ENVIRONMENT}
            FIXTURES_REQUIRED zr_wineserver ${ARG_FIXTURES_REQUIRED})
    endforeach()
endfunction()

# zr_wine_test(NAME NAME [TERMINAL] COMMAND TARGET [ARGUMENT...] [ENVIRONMENT NAME=VALUE...])
# One Windows program run under Wine in both code pages, as cp936.NAME and cp1252.NAME; it
# passes when it ends with status 0. TERMINAL: in a pseudo-terminal (util-linux's script), where
# Wine gives the program a console.
find_program(ZR_SCRIPT script REQUIRED)
function(zr_wine_test)
    cmake_parse_arguments(ARG "TERMINAL" "NAME" "COMMAND;ENVIRONMENT" ${ARGN})
    set(command ${ARG_COMMAND})
    if(ARG_TERMINAL)
        list(POP_FRONT command target)
        list(JOIN command " " arguments)
        set(command ${ZR_SCRIPT} --quiet --return
            --command "${ZR_WINE_RUN} $<TARGET_FILE:${target}> ${arguments}" /dev/null)
    endif()
    foreach(codePage ${ZR_WINE_CODE_PAGES})
        set(test cp${codePage}.${ARG_NAME})
        set(environment ${ZR_WINE_LOCALE_${codePage}} ZR_TEST_CODE_PAGE=${codePage}
                        ${ARG_ENVIRONMENT})
        add_test(NAME ${test} COMMAND ${command})
        set_tests_properties(${test} PROPERTIES
            ENVIRONMENT "${environment}" FIXTURES_REQUIRED zr_wineserver)
    endforeach()
endfunction()
