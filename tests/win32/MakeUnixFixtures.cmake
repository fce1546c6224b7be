# Run by ctest (cmake -P, with DIR) before the Win32 tests that look at what only the Linux side
# can make under Wine: symbolic links, and directories and files with given permissions.
if(NOT DIR)
    message(FATAL_ERROR "MakeUnixFixtures.cmake needs -DDIR=...")
endif()
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/dir ${DIR}/open ${DIR}/private)
file(WRITE ${DIR}/file.html "file")
file(CREATE_LINK file.html ${DIR}/file-link.html SYMBOLIC)
file(CREATE_LINK dir ${DIR}/dir-link SYMBOLIC)
file(CREATE_LINK missing.html ${DIR}/dangling.html SYMBOLIC)

# Anybody may write in open/ and its page; nobody but the owner may even read private/.
file(WRITE ${DIR}/open/page.html "open")
file(CHMOD ${DIR}/open PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_WRITE
    GROUP_EXECUTE WORLD_READ WORLD_WRITE WORLD_EXECUTE)
file(CHMOD ${DIR}/open/page.html PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ GROUP_WRITE
    WORLD_READ WORLD_WRITE)
file(WRITE ${DIR}/private/page.html "private")
file(CHMOD ${DIR}/private PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(CHMOD ${DIR}/private/page.html PERMISSIONS OWNER_READ OWNER_WRITE)
