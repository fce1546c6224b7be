# GoogleTest for a cross build (Windows), compiled from the sources Debian's libgtest-dev ships:
# Debian has no GoogleTest built for mingw-w64. Gives the targets the Linux build gets from
# find_package(GTest): GTest::gtest, GTest::gtest_main, GTest::gmock, GTest::gmock_main.

set(ZR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's sources, for builds that have no GoogleTest of their system")
if(NOT EXISTS ${ZR_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's sources are not in ${ZR_GOOGLETEST_SOURCE} "
        "(Debian's libgtest-dev and libgmock-dev; scripts/install-deps.sh --windows)")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# SYSTEM: the project's warnings, errors in its own build, are not turned on GoogleTest's headers.
add_subdirectory(${ZR_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(library gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${library})
        add_library(GTest::${library} ALIAS ${library})
    endif()
endforeach()
