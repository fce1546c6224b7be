#include "cli/PassOverText.h"

std::string PassOverText(const TFileReport& report) {
    switch (report.Reason) {
    case TPassOverReason::ReadOnly:
        return "read-only";
    case TPassOverReason::ReadOnlyMount:
        return "read-only filesystem";
    case TPassOverReason::Immutable:
        return "immutable";
    case TPassOverReason::NoSpace:
        return "disk full";
    case TPassOverReason::TooLarge:
        return "beyond the file-size limit";
    case TPassOverReason::NotRegular:
        return "not a regular file";
    case TPassOverReason::TooLargeToRead:
        return "too large";
    case TPassOverReason::PathTooLong:
        return "path too long";
    case TPassOverReason::Changed:
        return "changed during the batch";
    case TPassOverReason::LinkNotFollowed:
        return "link not followed";
    case TPassOverReason::HeldNul:
        return "holds a NUL byte";
    case TPassOverReason::NotJournalled:
        return "not journalled";
    case TPassOverReason::OutOfMemory:
        return "out of memory";
    case TPassOverReason::RulesNotInCodePage:
        return report.Message;
    case TPassOverReason::MatchLimit:
        return report.Message;
    case TPassOverReason::Failed:
        return report.Message.empty() ? "failed" : "failed: " + report.Message;
    case TPassOverReason::None:
        break;
    }
    return "no reason given";
}
