#pragma once

#include <unistd.h>

// An open file descriptor, closed when the object goes.
class TFd {
public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    ~TFd() { Reset(); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;

    int Get() const { return FFd; }
    bool Valid() const { return FFd >= 0; }
    void Reset(int fd = -1) {
        if (FFd >= 0) {
            ::close(FFd);
        }
        FFd = fd;
    }
    // Gives the descriptor up without closing it (to a stream that closes it itself).
    int Release() {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }
    // Closes and reports whether the close succeeded.
    bool Close() {
        const int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0;
    }

private:
    int FFd;
};
