/*
 * Turns the reason a batch passed over a file into the short text the command line prints, in the
 * user's language.
 */
#include "cli/PassOverText.h"

#include "cli/Messages.h"

std::string PassOverText(const TFileReport& report) {
    switch (report.Reason) {
    case TPassOverReason::ReadOnly:
        return Text("read-only");
    case TPassOverReason::ReadOnlyMount:
        return Text("read-only filesystem");
    case TPassOverReason::Immutable:
        return Text("immutable");
    case TPassOverReason::NoSpace:
        return Text("disk full");
    case TPassOverReason::TooLarge:
        return Text("beyond the file-size limit");
    case TPassOverReason::NotRegular:
        return Text("not a regular file");
    case TPassOverReason::TooLargeToRead:
        return Text("too large");
    case TPassOverReason::PathTooLong:
        return Text("path too long");
    case TPassOverReason::Changed:
        return Text("changed during the batch");
    case TPassOverReason::LinkNotFollowed:
        return Text("link not followed");
    case TPassOverReason::HeldNul:
        return Text("holds a NUL byte");
    case TPassOverReason::NotJournalled:
        return Text("not journalled");
    case TPassOverReason::OutOfMemory:
        return Text("out of memory");
    // This reason's message is returned with its bytes as they are, neither looked up in the
    // catalogue nor converted.
    case TPassOverReason::RulesNotInCodePage:
        return report.Message;
    case TPassOverReason::MatchLimit:
        // The engine's message goes through Translated, which fits it to the engine's catalogued
        // texts.
        return Translated(report.Message);
    case TPassOverReason::Failed:
        // An empty message gives plain "failed"; otherwise the translated message follows a colon.
        return report.Message.empty() ? Text("failed")
                                      : Text("failed: {1}", {Translated(report.Message)});
    case TPassOverReason::None:
        break;
    }
    // None, or any value not listed, ends here.
    return Text("no reason given");
}
