#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#ifdef _WIN32
#include <filesystem>
#endif

// An environment variable that the object sets as a test asks, and gives back its former
// value (or its absence) when it goes.
class TEnvironmentValue {
public:
    explicit TEnvironmentValue(const char* name) : FName(name) {
        if (const char* old = std::getenv(name)) {
            FOld = old;
        }
    }
    ~TEnvironmentValue() { Set(FOld ? FOld->c_str() : nullptr); }
    TEnvironmentValue(const TEnvironmentValue&) = delete;
    TEnvironmentValue& operator=(const TEnvironmentValue&) = delete;

    // Sets the variable to value; nullptr unsets it.
    void Set(const char* value) const { SetVariable(FName, value); }

    // The same for any variable. On Windows the value is UTF-8, as the program's paths are.
    static void SetVariable(const char* name, const char* value) {
#ifdef _WIN32
        const std::wstring wideName =
            std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(name))).wstring();
        const std::wstring wideValue =
            value == nullptr
                ? std::wstring()
                : std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(value)))
                      .wstring();
        ::_wputenv_s(wideName.c_str(), wideValue.c_str());
#else
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
#endif
    }

private:
    const char* FName;
    std::optional<std::string> FOld;
};

// The variables that name the user's configuration and state directories.
#ifdef _WIN32
inline constexpr const char* kConfigVariable = "APPDATA";
inline constexpr const char* kStateVariable = "LOCALAPPDATA";
#else
inline constexpr const char* kConfigVariable = "XDG_CONFIG_HOME";
inline constexpr const char* kStateVariable = "XDG_STATE_HOME";
#endif
