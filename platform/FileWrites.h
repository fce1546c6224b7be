#pragma once

#include <string_view>

#include "platform/WriteFaults.h"

// Writes all of data to fd from offset 0 on, looping on short writes; 0, or the errno of the
// failure. Each request passes the write seam as step.
int WriteAllAt(int fd, std::string_view data, TWriteStep step);
