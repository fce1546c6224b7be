# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged files before it makes the packages:
# what Debian's policy asks of a package beyond what `cmake --install` puts in place. CPack
# stages each component in a folder of its own; each becomes one package.
#  - Man pages compressed with gzip -9n (no name or time stamp, so the package is the same
#    on every build); a link to a man page is pointed at the compressed one.
#  - /usr/share/doc/PACKAGE/copyright and changelog.Debian.gz, from packaging/debian/ (the
#    Debian changelog's name, as the version has a Debian revision).
#  - The programs (stripped by CPack already) lose the .comment and .note sections too, as
#    dh_strip does.

function(zr_gzip file)
    execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "DebianStage: gzip ${file} failed")
    endif()
endfunction()

# Debian's additions to the staged files of one package under `root` (its /usr).
function(zr_stage_package root package)
    if(NOT IS_DIRECTORY ${root})
        message(FATAL_ERROR "DebianStage: no staged files of ${package} in ${root}")
    endif()

    file(GLOB_RECURSE man_pages LIST_DIRECTORIES false ${root}/share/man/*)
    foreach(page ${man_pages})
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

    set(doc ${root}/share/doc/${package})
    file(MAKE_DIRECTORY ${doc})
    file(COPY ${CPACK_ZR_DEBIAN_FILES}/copyright DESTINATION ${doc}
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(COPY_FILE ${CPACK_ZR_DEBIAN_FILES}/changelog ${doc}/changelog.Debian)
    file(CHMOD ${doc}/changelog.Debian PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    zr_gzip(${doc}/changelog.Debian)

    file(GLOB programs LIST_DIRECTORIES false ${root}/bin/*)
    foreach(program ${programs})
        execute_process(
            COMMAND ${CPACK_ZR_STRIP} --remove-section=.comment --remove-section=.note ${program}
            RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "DebianStage: strip ${program} failed")
        endif()
    endforeach()
endfunction()

foreach(component ${CPACK_COMPONENTS_ALL})
    string(TOUPPER ${component} upper)
    set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
    if(NOT package)
        message(FATAL_ERROR "DebianStage: component ${component} names no package")
    endif()
    zr_stage_package(
        ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}
        ${package})
endforeach()
