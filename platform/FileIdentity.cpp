/*
 * Stamps a file through its descriptor (fstat) or its path (stat, every link followed); on failure
 * the stamp stays untouched and errno tells why.
 */
#include "platform/FileIdentity.h"

#include <sys/stat.h>

bool StampOfOpenFile(int fd, TFileStamp& stamp) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        return false;
    }
    stamp = StampOf(st);
    return true;
}

bool StampOfPath(const std::string& path, TFileStamp& stamp) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        return false;
    }
    stamp = StampOf(st);
    return true;
}
