/*
 * Shows the exception currently being handled as an error box; it is meant to be called from
 * inside a catch block.
 */
#include "widgets/Guard.h"

#include <exception>
#include <new>
#include <string>

#include <QString>

#include "platform/Exceptions.h"
#include "widgets/CodePageText.h"

void ShowCurrentFailure(TDialogs& dialogs, QWidget* parent) noexcept {
    // Outside a handler there is nothing to rethrow, and a bare throw would call std::terminate.
    if (!std::current_exception()) {
        return;
    }
    try {
        QString message;
        try {
            throw;
        } catch (const EAbort&) {
            // EAbort ends the work without any message.
            return;
        } catch (const Exception& failure) {
            message = FromCodePage(failure.Message());
        } catch (const std::bad_alloc&) {
            message = QStringLiteral("Out of memory");
        } catch (const std::exception& failure) {
            message = FromCodePage(failure.what());
        } catch (...) {
            message = QStringLiteral("Unexpected failure");
        }
        dialogs.Error(parent, message);
    } catch (...) {
        // Showing the failure failed too (memory exhausted): nothing is left to tell it with.
    }
}
