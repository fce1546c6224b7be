/*
 * Turns a caught failure into the error box's text and adds the box's closing full stop.
 */
#include "app/Failure.h"

#include <new>

#include "platform/Exceptions.h"

std::optional<std::string> FailureMessage(const std::exception_ptr& failure) {
    if (!failure) {
        return std::nullopt;
    }
    // Rethrowing lets the catch clauses sort the failure by type: the first clause that matches,
    // in this order, decides.
    try {
        std::rethrow_exception(failure);
    } catch (const EAbort&) {
        return std::nullopt;
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return std::string("Out of memory");
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        return std::string("Unexpected failure");
    }
}

std::string ErrorBoxText(std::string message) {
    // For example, "Disk full" becomes "Disk full.", while "Failed (3)" stays as it is, because
    // ')' is below '.'.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        message.push_back('.');
    }
    return message;
}
