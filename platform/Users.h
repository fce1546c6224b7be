#pragma once

#include <cstdint>

#include "platform/FileInfo.h"

// The user the program runs as.

// The user and group files made by the program belong to.
TUserId CurrentUser();
TGroupId CurrentGroup();

// The permissions a new file of the user's gets when it asks for 0666 (the umask applied).
std::uint32_t NewFilePermissions();
