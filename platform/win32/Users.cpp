#include "platform/Users.h"

#include "platform/win32/Native.h"
#include "platform/win32/Security.h"

TUserId CurrentUser() {
    return RelativeId(UserSid());
}

TGroupId CurrentGroup() {
    return 0;
}

std::uint32_t NewFilePermissions() {
    return 0666; // who may write a new file its folder's rights decide
}
