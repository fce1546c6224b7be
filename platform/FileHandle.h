#pragma once

#include <cstdint>
#include <utility>

// An open file or directory of the system's (a descriptor on POSIX systems, a HANDLE on
// Windows), closed when the object goes.
class TFileHandle {
public:
    using TNative = std::intptr_t;
    static constexpr TNative kInvalid = -1;

    TFileHandle() = default;
    explicit TFileHandle(TNative native) : FNative(native) {}
    ~TFileHandle() { Reset(); }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    TFileHandle(TFileHandle&& other) noexcept : FNative(std::exchange(other.FNative, kInvalid)) {}
    TFileHandle& operator=(TFileHandle&& other) noexcept {
        if (this != &other) {
            Reset(std::exchange(other.FNative, kInvalid));
        }
        return *this;
    }

    TNative Get() const { return FNative; }
    bool Valid() const { return FNative != kInvalid; }
    void Reset(TNative native = kInvalid) {
        if (Valid()) {
            CloseNative(FNative);
        }
        FNative = native;
    }
    // Hands the handle over to the caller, who closes it (or something that does).
    [[nodiscard]] TNative Release() { return std::exchange(FNative, kInvalid); }
    // Closes and reports whether the close succeeded (a network filesystem may report a
    // failed write only here).
    bool Close() {
        const TNative native = std::exchange(FNative, kInvalid);
        return native == kInvalid || CloseNative(native);
    }

private:
    static bool CloseNative(TNative native);

    TNative FNative = kInvalid;
};
