# CLI11 (header-only) for a Windows build: Debian's headers (libcli11-dev) serve the cross
# compiler too. As with Boost (BoostHeaders.cmake), the include path gets a directory of the
# build tree that holds one link, CLI -> /usr/include/CLI, and nothing of the build machine's
# own headers. Gives CLI11::CLI11, the name CLI11's own CMake files give it.

set(ZR_CLI11_INCLUDE /usr/include/CLI CACHE PATH "CLI11's headers, for a cross build")
if(NOT EXISTS ${ZR_CLI11_INCLUDE}/CLI.hpp)
    message(FATAL_ERROR "CLI11's headers are not in ${ZR_CLI11_INCLUDE} "
        "(Debian's libcli11-dev; scripts/install-deps.sh --windows)")
endif()
set(zr_cli11_dir ${CMAKE_BINARY_DIR}/cli11-include)
file(MAKE_DIRECTORY ${zr_cli11_dir})
file(CREATE_LINK ${ZR_CLI11_INCLUDE} ${zr_cli11_dir}/CLI SYMBOLIC)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${zr_cli11_dir})
