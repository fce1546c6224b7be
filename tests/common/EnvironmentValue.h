#pragma once

#include <cstdlib>
#include <optional>
#include <string>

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
    void Set(const char* value) const {
        if (value != nullptr) {
            ::setenv(FName, value, 1);
        } else {
            ::unsetenv(FName);
        }
    }

private:
    const char* FName;
    std::optional<std::string> FOld;
};
