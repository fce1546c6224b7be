#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "app/Unit1.h"
#include "platform/PathText.h"
#include "platform/ProgramPaths.h"
#include "settings/Settings.h"
#include "tests/app/FakeForm1Skin.h"

// Helpers written with the standard library alone, so that the window logic's tests build on
// every system the logic does.

// A fresh directory for one test, removed with everything in it afterwards.
class TTestTree {
public:
    TTestTree() {
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (;;) {
            std::ostringstream name;
            name << "zeroraz-window-test-" << std::hex << random() << random();
            FPath = base / name.str();
            if (std::filesystem::create_directory(FPath)) {
                break;
            }
        }
    }
    ~TTestTree() {
        std::error_code ignored;
        // Read-only leftovers must not stop the clean-up.
        for (std::filesystem::recursive_directory_iterator it(FPath, ignored), end; it != end;
             it.increment(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(FPath, ignored);
    }
    TTestTree(const TTestTree&) = delete;
    TTestTree& operator=(const TTestTree&) = delete;

    std::string operator/(std::string_view name) const {
        return (FPath / std::filesystem::path(name)).generic_string();
    }
    // Writes bytes to a file below the directory, making parent directories; answers its path.
    std::string Write(std::string_view name, std::string_view bytes) const {
        const std::string path = *this / name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

private:
    std::filesystem::path FPath;
};

// A file's path as the walk from start reports it: relative's parts ("sub/a.html") joined to
// start with the system's separator.
inline std::string WalkPath(const std::string& start, std::string_view relative) {
    std::string path = start;
    for (std::size_t from = 0;;) {
        const std::size_t slash = relative.find('/', from);
        path = DirectoryPrefix(path) + std::string(relative.substr(from, slash - from));
        if (slash == std::string_view::npos) {
            return path;
        }
        from = slash + 1;
    }
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// An environment variable set for as long as the object lives, then given back its former
// value (or its absence).
class TEnvironmentSetting {
public:
    TEnvironmentSetting(const char* name, const std::string& value) : FName(name) {
        if (const char* old = std::getenv(name)) {
            FOld = old;
        }
        Set(value.c_str());
    }
    ~TEnvironmentSetting() { Set(FOld ? FOld->c_str() : nullptr); }
    TEnvironmentSetting(const TEnvironmentSetting&) = delete;
    TEnvironmentSetting& operator=(const TEnvironmentSetting&) = delete;

private:
    void Set(const char* value) const {
#ifdef _WIN32
        _putenv_s(FName, value != nullptr ? value : "");
#else
        if (value != nullptr) {
            setenv(FName, value, 1);
        } else {
            unsetenv(FName);
        }
#endif
    }

    const char* FName;
    std::optional<std::string> FOld;
};

// The main window's logic over a fake skin, its settings and journals in a fresh directory of
// the test's own, created as start-up creates it (FormCreate) and destroyed as shutdown does
// (FormDestroy). Pending messages run at every directory, so a test sees each one.
class TForm1Test : public ::testing::Test {
protected:
    TForm1Test() { Create(); }
    ~TForm1Test() override { Destroy(); }

    void Create() {
        Form = std::make_unique<TForm1>(Skin);
        Skin.Form = Form.get();
        Form->MessageInterval = std::chrono::milliseconds(0);
        Form->Run(&TForm1::FormCreate);
    }
    void Destroy() {
        if (Form) {
            Form->Run(&TForm1::FormDestroy);
            Form.reset();
        }
    }
    // Presses a button (or chooses a menu item) whose click runs handler.
    void Press(TForm1::THandler handler) { Form->Run(handler); }
    // One batch from the Directory button, with the chooser answered by directory.
    void RunBatch(const std::string& directory) {
        Skin.NextDirectory(directory);
        Press(&TForm1::SpeedButton3Click);
    }
    void SetRule(int editNumber, const std::string& text) {
        Skin.Fields.at(RuleFieldIndex(editNumber)) = text;
    }
    // The settings file as LoadSettings named it.
    std::string SettingsFile() const { return ConfigurationDirectory() + "/" + IniFileName; }

    TTestTree Dir;
    TEnvironmentSetting ConfigHome{"XDG_CONFIG_HOME", Dir / "config"};
    TEnvironmentSetting StateHome{"XDG_STATE_HOME", Dir / "state"};
    TFakeForm1Skin Skin;
    std::unique_ptr<TForm1> Form;
};
