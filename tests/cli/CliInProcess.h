#pragma once

// zeroraz-cli run in process from its arguments (RunCommandLine), as main runs it, with its
// home, configuration and state directories of the test's own.

#include <clocale>
#include <cstdio>
#include <filesystem>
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
        std::filesystem::current_path(FDir.Path());
    }
    ~TCliHome() { std::filesystem::current_path(FOldDirectory); }
    TCliHome(const TCliHome&) = delete;
    TCliHome& operator=(const TCliHome&) = delete;

    const TTempDir& Dir() const { return FDir; }

private:
    TTempDir FDir;
    std::filesystem::path FOldDirectory;
    TEnvironmentValue FHome{"HOME"};
    TEnvironmentValue FConfig{"XDG_CONFIG_HOME"};
    TEnvironmentValue FState{"XDG_STATE_HOME"};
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

// zeroraz-cli with args, its standard input holding input.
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
