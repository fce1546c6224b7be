#pragma once

#include <string>
#include <string_view>

#include "tests/common/EnvironmentValue.h"
#include "tests/common/TempDir.h"

// A fresh temporary directory whose "config" subdirectory (not yet made) is the
// configuration directory while the object lives.
class TConfigHome {
public:
    TConfigHome() { FVariable.Set(Config().c_str()); }
    TConfigHome(const TConfigHome&) = delete;
    TConfigHome& operator=(const TConfigHome&) = delete;

    const TTempDir& Dir() const { return FDir; }
    std::string Config() const { return FDir / "config"; }
    std::string File(const std::string& name) const { return Config() + kSeparator + name; }
    std::string Write(const std::string& name, std::string_view bytes) const {
        return FDir.Write("config/" + name, bytes);
    }

private:
    TTempDir FDir;
    TEnvironmentValue FVariable{kConfigVariable};
};
