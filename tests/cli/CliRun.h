#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include "tests/common/TempDir.h"

// zeroraz-cli run as its users run it, in a child process, and what it leaves on disk.

struct TRun {
    int Status;
    std::string Out;
    std::string Err;
};

inline std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs zeroraz-cli in dir, which is also its home directory, with dir/config as its
// configuration directory and dir/state as its state directory, so only what the test puts
// there counts. stdout goes to stdoutTo when given ("/dev/full"); environment holds further
// variables ("LC_ALL=zh_CN.GB2312"); a run that blocks is ended after a while.
inline TRun RunCli(const TTempDir& dir, const std::vector<std::string>& args,
                   const std::string& stdoutTo = {}, const std::string& environment = {}) {
    const std::string out = dir / "stdout.bin";
    const std::string err = dir / "stderr.txt";
    std::string command = "cd " + Quote(dir.Path()) + " && HOME=" + Quote(dir.Path()) +
                          " XDG_CONFIG_HOME=" + Quote(dir / "config") +
                          " XDG_STATE_HOME=" + Quote(dir / "state") + " " + environment +
                          " timeout 60 " + Quote(ZERORAZ_CLI);
    for (const std::string& arg : args) {
        // Two appends: GCC 12 at -O3 warns (-Wrestrict) about `" " + Quote(arg)`.
        command += ' ';
        command += Quote(arg);
    }
    command += " >" + Quote(stdoutTo.empty() ? out : stdoutTo) + " 2>" + Quote(err);
    const int status = std::system(command.c_str());
    TRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(out), ReadBytes(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

// Everything about a tree that an undo must give back: every entry's bytes (a link's
// target), mode, inode, owner and number of links.
inline std::map<std::string, std::string> Snapshot(const std::string& tree) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(tree)) {
        struct stat st;
        ::lstat(entry.path().c_str(), &st);
        std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_ino) + " " +
                           std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " +
                           std::to_string(st.st_nlink) + " ";
        what += entry.is_symlink()        ? "-> " + fs::read_symlink(entry.path()).string()
                : entry.is_regular_file() ? ReadBytes(entry.path())
                                          : "";
        entries[fs::relative(entry.path(), tree).string()] = what;
    }
    return entries;
}
