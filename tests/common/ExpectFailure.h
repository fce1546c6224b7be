#pragma once

#include <string>

// The message of the failure of type E that body raises, for comparing with the expected
// text; "(nothing was raised)" when body returns. A failure of another type passes through.
template <class E, class F> std::string FailureMessage(F&& body) {
    try {
        body();
    } catch (const E& failure) {
        return failure.Message();
    }
    return "(nothing was raised)";
}
