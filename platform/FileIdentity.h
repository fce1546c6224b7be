#pragma once

#include <string>

#include "platform/FileStamp.h"

// What a file is now, as a stamp (FileStamp.h), looked at through an open descriptor or, where
// only a path is at hand, through the path with every link followed, as the system would.
// False, with errno, when it cannot be looked at.
bool StampOfOpenFile(int fd, TFileStamp& stamp);
bool StampOfPath(const std::string& path, TFileStamp& stamp);
