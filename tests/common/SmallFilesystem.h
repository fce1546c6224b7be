#pragma once

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// Tests that need a process of their own: a filesystem mounted for them (a small tmpfs to
// fill, a btrfs image), a resource limit, or another user. The body runs in a child process;
// what it answers is the child's exit status.

inline constexpr int kNotPermitted = 77;

// Runs body in a child process; answers its exit status, -1 when it died, or nothing when
// it answered kNotPermitted (the caller then skips).
inline std::optional<int> RunInChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) {
        return -1;
    }
    if (WEXITSTATUS(status) == kNotPermitted) {
        return std::nullopt;
    }
    return WEXITSTATUS(status);
}

// Whether the child could make a private mount namespace (root, CAP_SYS_ADMIN).
inline bool EnterPrivateMounts() {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Runs body in a child process that sees a tmpfs of size (a mount option: "64k") mounted on
// directory, in a private mount namespace, so that a test can fill a real filesystem.
inline std::optional<int> RunOnSmallFilesystem(const std::string& directory,
                                               const std::function<int()>& body,
                                               const std::string& size = "64k") {
    return RunInChild([&] {
        if (!EnterPrivateMounts() ||
            ::mount("tmpfs", directory.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
            return kNotPermitted;
        }
        return body();
    });
}

// The same with a btrfs of 128 MiB, made in image (a file that is removed afterwards), where
// the system has the tools and the driver for one.
inline std::optional<int> RunOnBtrfs(const std::string& directory, const std::string& image,
                                     const std::function<int()>& body) {
    const std::optional<int> status = RunInChild([&] {
        const std::string make =
            "truncate -s 128M '" + image + "' && mkfs.btrfs -q -f '" + image + "' >/dev/null 2>&1";
        if (!EnterPrivateMounts() || std::system(make.c_str()) != 0 ||
            std::system(
                ("mount -o loop '" + image + "' '" + directory + "' 2>/dev/null").c_str()) != 0) {
            return kNotPermitted;
        }
        return body();
    });
    ::unlink(image.c_str());
    return status;
}

inline constexpr const char* kNoMountNamespace =
    "no private mount namespace here (needs root and CAP_SYS_ADMIN)";
inline constexpr const char* kNoBtrfs =
    "no btrfs here (needs root, mkfs.btrfs from btrfs-progs, loop devices and the driver)";
