# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged files before it makes the package:
# what Debian's policy asks of a package beyond what `cmake --install` puts in place.
#  - Man pages compressed with gzip -9n (no name or time stamp, so the package is the same
#    on every build); a link to a man page is pointed at the compressed one.
#  - /usr/share/doc/zeroraz/copyright and changelog.gz, from packaging/debian/.
#  - The programs (stripped by CPack already) lose the .comment and .note sections too, as
#    dh_strip does.

set(zr_root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT IS_DIRECTORY ${zr_root})
    message(FATAL_ERROR "DebianStage: no staged files in ${zr_root}")
endif()

function(zr_gzip file)
    execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "DebianStage: gzip ${file} failed")
    endif()
endfunction()

file(GLOB_RECURSE zr_man_pages LIST_DIRECTORIES false ${zr_root}/share/man/*)
foreach(page ${zr_man_pages})
    if(page MATCHES "\\.gz$")
        continue()
    endif()
    if(IS_SYMLINK ${page})
        file(READ_SYMLINK ${page} target)
        file(REMOVE ${page})
        file(CREATE_LINK ${target}.gz ${page}.gz SYMBOLIC)
    else()
        zr_gzip(${page})
    endif()
endforeach()

set(zr_doc ${zr_root}/share/doc/${CPACK_PACKAGE_NAME})
file(MAKE_DIRECTORY ${zr_doc})
file(COPY ${CPACK_ZR_DEBIAN_FILES}/copyright ${CPACK_ZR_DEBIAN_FILES}/changelog
    DESTINATION ${zr_doc}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
zr_gzip(${zr_doc}/changelog)

file(GLOB zr_programs LIST_DIRECTORIES false ${zr_root}/bin/*)
foreach(program ${zr_programs})
    execute_process(
        COMMAND ${CPACK_ZR_STRIP} --remove-section=.comment --remove-section=.note ${program}
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "DebianStage: strip ${program} failed")
    endif()
endforeach()
