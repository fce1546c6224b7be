# Boost.Regex and the rest of Boost that is header-only, for a Windows build: Debian's headers
# (libboost1.81-dev) serve the cross compiler too. The include path gets a directory of the build
# tree that holds one link, boost -> /usr/include/boost, and nothing else: the build machine's
# whole /usr/include would put Linux's own headers before mingw-w64's. Gives Boost::headers, the
# name Boost's own CMake files give them.

set(ZR_BOOST_INCLUDE /usr/include/boost CACHE PATH "Boost's headers, for a cross build")
if(NOT EXISTS ${ZR_BOOST_INCLUDE}/version.hpp)
    message(FATAL_ERROR "Boost's headers are not in ${ZR_BOOST_INCLUDE} "
        "(Debian's libboost1.81-dev; scripts/install-deps.sh --windows)")
endif()
file(STRINGS ${ZR_BOOST_INCLUDE}/version.hpp zr_boost_version REGEX "define BOOST_LIB_VERSION ")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" zr_boost_version "${zr_boost_version}")
message(STATUS "Boost ${zr_boost_version} headers for the cross build: ${ZR_BOOST_INCLUDE}")

set(zr_boost_dir ${CMAKE_BINARY_DIR}/boost-include)
file(MAKE_DIRECTORY ${zr_boost_dir})
file(CREATE_LINK ${ZR_BOOST_INCLUDE} ${zr_boost_dir}/boost SYMBOLIC)
add_library(Boost::headers INTERFACE IMPORTED)
set_target_properties(Boost::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${zr_boost_dir})
