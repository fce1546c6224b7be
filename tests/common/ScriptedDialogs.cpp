/*
 * Stands in for the program's dialogs in tests: a test queues answers with the Next methods, and
 * each dialog call takes the oldest answer of its own kind. A call with nothing queued is noted in
 * FUnexpected and gives the refusing answer: No, false or an empty name. Confirm texts, error
 * messages and opened URLs are kept for the test to check, and HasPendingAnswers tells whether any
 * queued answer went unused.
 */
#include "tests/common/ScriptedDialogs.h"

#include <utility>

#include "platform/Exceptions.h"
#include "widgets/ErrorBox.h"

void TScriptedDialogs::NextConfirm(TConfirmAnswer answer, std::function<void()> whileOpen) {
    FConfirmAnswers.push_back({answer, std::move(whileOpen)});
}

void TScriptedDialogs::NextDirectory(const std::string& directory) {
    FDirectoryAnswers.push_back({TDirectoryKind::Chosen, directory});
}

void TScriptedDialogs::NextDirectoryCancel() {
    FDirectoryAnswers.push_back({TDirectoryKind::Cancel, {}});
}

void TScriptedDialogs::NextDirectoryFailure() {
    FDirectoryAnswers.push_back({TDirectoryKind::Failure, {}});
}

void TScriptedDialogs::NextSaveFileName(const std::string& fileName) {
    FSaveFileNames.push_back(fileName);
}

TConfirmAnswer TScriptedDialogs::Confirm(QWidget*, const QString& text) {
    FConfirmTexts.append(text);
    if (FConfirmAnswers.empty()) {
        FUnexpected.append(QStringLiteral("Confirm: ") + text);
        return TConfirmAnswer::No;
    }
    // Copied out before pop_front, which destroys the front element.
    const TConfirmScript script = FConfirmAnswers.front();
    FConfirmAnswers.pop_front();
    if (!script.WhileOpen) {
        return script.Answer;
    }
    // WhileOpen runs while the confirm counts as open; if it calls CloseConfirms the answer
    // becomes Closed instead of the scripted one, and the flag is cleared after so a later confirm
    // does not inherit it.
    ++FOpenConfirms;
    FConfirmClosed = false;
    script.WhileOpen();
    --FOpenConfirms;
    const bool closed = FConfirmClosed;
    FConfirmClosed = false;
    return closed ? TConfirmAnswer::Closed : script.Answer;
}

void TScriptedDialogs::CloseConfirms() {
    // Does nothing unless some WhileOpen is running; FClosedConfirms counts each open confirm, so
    // two nested ones add 2.
    if (FOpenConfirms > 0) {
        FConfirmClosed = true;
        FClosedConfirms += FOpenConfirms;
    }
}

void TScriptedDialogs::Error(QWidget*, const QString& message) {
    FErrors.append(ErrorBoxMessage(message));
}

bool TScriptedDialogs::SelectDirectory(QWidget*, std::string& directory) {
    if (FDirectoryAnswers.empty()) {
        FUnexpected.append(QStringLiteral("SelectDirectory"));
        return false;
    }
    const TDirectoryAnswer answer = FDirectoryAnswers.front();
    FDirectoryAnswers.pop_front();
    switch (answer.Kind) {
    case TDirectoryKind::Chosen:
        directory = answer.Directory;
        return true;
    case TDirectoryKind::Cancel:
        return false;
    case TDirectoryKind::Failure:
        // A Failure answer raises the exception a failed directory creation would, rather than
        // returning.
        throw Exception("Unable to create directory");
    }
    return false;
}

std::string TScriptedDialogs::SaveFileName(QWidget*) {
    if (FSaveFileNames.empty()) {
        FUnexpected.append(QStringLiteral("SaveFileName"));
        return {};
    }
    std::string fileName = FSaveFileNames.front();
    FSaveFileNames.pop_front();
    return fileName;
}

void TScriptedDialogs::OpenUrl(const QUrl& url) {
    FOpenedUrls.append(url);
}

bool TScriptedDialogs::HasPendingAnswers() const {
    return !FConfirmAnswers.empty() || !FDirectoryAnswers.empty() || !FSaveFileNames.empty();
}
