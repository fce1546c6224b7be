#pragma once

#include <string>

#include <sys/stat.h>

// What stat(2) tells of path, following links; all zero where it fails.
inline struct stat StatOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}
