#pragma once

// zeroraz-cli run in process (RunCommandLine) from its arguments, its streams in temporary
// files, in a home of its own; and the trees it works on, byte for byte.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/CliMain.h"
#include "tests/common/EnvironmentValue.h"
#include "tests/common/TempDir.h"

struct TOutcome {
    int Status;
    std::string Out;
    std::string Err;
};

// A fresh directory that is the home, the configuration and the state directory and the
// working directory while the object lives.
class TCliHome {
public:
    TCliHome() : FOldDirectory(std::filesystem::current_path()) {
        std::setlocale(LC_ALL, ""); // as the program's main sets it: names shown as on a terminal
        FHome.Set(FDir.Path().c_str());
        FConfig.Set((FDir / "config").c_str());
        FState.Set((FDir / "state").c_str());
        std::filesystem::current_path(FsPath(FDir.Path()));
    }
    ~TCliHome() { std::filesystem::current_path(FOldDirectory); }
    TCliHome(const TCliHome&) = delete;
    TCliHome& operator=(const TCliHome&) = delete;

    const TTempDir& Dir() const { return FDir; }

private:
    TTempDir FDir;
    std::filesystem::path FOldDirectory;
    TEnvironmentValue FHome{"HOME"};
    TEnvironmentValue FConfig{kConfigVariable};
    TEnvironmentValue FState{kStateVariable};
};

inline std::string ReadAll(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, got);
    }
    std::fclose(file);
    return text;
}

// zeroraz-cli with args (UTF-8 on Windows, as its entry gives them), its standard input
// holding input.
inline TOutcome Cli(const std::vector<std::string>& args, const std::string& input = {}) {
    std::vector<const char*> argv = {"zeroraz-cli"};
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    std::FILE* in = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = RunCommandLine(static_cast<int>(argv.size()), argv.data(), {in, out, err});
    std::fclose(in);
    return {status, ReadAll(out), ReadAll(err)};
}

// Files by their path below a root ("/" between names) and their bytes.
using TTree = std::map<std::string, std::string>;

// Every file below root (dot directories too) with its bytes.
inline TTree Tree(const std::string& root) {
    namespace fs = std::filesystem;
    TTree files;
    for (const auto& entry : fs::recursive_directory_iterator(FsPath(root))) {
        if (entry.is_regular_file()) {
            files[PathText(fs::relative(entry.path(), FsPath(root)).generic_u8string())] =
                ReadBytes(PathText(entry.path()));
        }
    }
    return files;
}

inline void MakeTree(const TTempDir& dir, const std::string& root, const TTree& files) {
    for (const auto& [name, bytes] : files) {
        dir.Write(root + "/" + name, bytes);
    }
}

// Bytes for a message: what is not printable as a C escape.
inline std::string Visible(const std::string& bytes) {
    std::string out;
    for (const unsigned char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n\n";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

inline void ExpectSameTrees(const TTree& ours, const TTree& theirs) {
    EXPECT_EQ(ours.size(), theirs.size());
    for (const auto& [name, bytes] : theirs) {
        const auto found = ours.find(name);
        ASSERT_NE(found, ours.end()) << name;
        EXPECT_EQ(Visible(found->second), Visible(bytes)) << name;
    }
}

// "中文" and "汉字" in UTF-8 and GB2312.
inline const std::string kOldUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";
inline const std::string kNewUtf8 = "\xE6\xB1\x89\xE5\xAD\x97";
inline const std::string kOldGb = "\xD6\xD0\xCE\xC4";
inline const std::string kNewGb = "\xBA\xBA\xD7\xD6";
