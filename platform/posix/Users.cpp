/*
 * Reports the effective user and group, and the permission bits that new files get.
 */
#include "platform/Users.h"

#include <sys/stat.h>
#include <unistd.h>

TUserId CurrentUser() {
    return ::geteuid();
}

TGroupId CurrentGroup() {
    return ::getegid();
}

std::uint32_t NewFilePermissions() {
    // The umask can only be read by setting it, so it is set to 0 and restored; a mask of 022
    // gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~static_cast<std::uint32_t>(mask);
}
