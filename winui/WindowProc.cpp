/*
 * Keeps one process-wide failure reporter and registers skin window classes at most once per name.
 * ReportFailure hands each failure to the installed reporter; when none is set, it shows the
 * failure's message in an error box instead. Both the reporter and the set of registered names are
 * function-local statics shared by every caller.
 */
#include "winui/WindowProc.h"

#include <set>
#include <string>

#include "app/AppTitle.h"
#include "app/Failure.h"
#include "winui/WideText.h"

namespace {

// The function-local static is built on first use, so it exists whenever a failure comes in.
std::function<void(const std::exception_ptr&)>& Reporter() {
    static std::function<void(const std::exception_ptr&)> reporter;
    return reporter;
}

} // namespace

void SetFailureReporter(std::function<void(const std::exception_ptr&)> reporter) {
    Reporter() = std::move(reporter);
}

void ReportFailure(const std::exception_ptr& failure) noexcept {
    try {
        if (Reporter()) {
            Reporter()(failure);
            return;
        }
        if (const std::optional<std::string> message = FailureMessage(failure)) {
            ::MessageBoxW(nullptr, WideOfPath(ErrorBoxText(*message)).c_str(),
                          WideOfUtf8(kAppTitle).c_str(), MB_OK | MB_ICONERROR);
        }
    } catch (...) {
        // Nothing is left to tell it with (memory exhausted).
    }
}

void RegisterSkinClass(const wchar_t* name, WNDPROC procedure, HBRUSH background, UINT style,
                       HCURSOR cursor) {
    static std::set<std::wstring> registered;
    // insert's second is false for a name seen before, so a repeated name returns here and its new
    // procedure or brush is ignored.
    if (!registered.insert(name).second) {
        return;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    // A null cursor falls back to the standard arrow.
    windowClass.hCursor = cursor != nullptr ? cursor : ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    ::RegisterClassExW(&windowClass);
}
