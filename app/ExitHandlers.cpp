// The window's exit: the exit question, the close requests, signals and the session's end.

#include "app/SkinRuleFields.h"
#include "app/Unit1.h"
#include "settings/Settings.h"

namespace {

const char* const kExitQuestion = "确认退出Zeroraz网页批量修改器吗?";

// Sets a flag for as long as the object lives.
class TFlagScope {
public:
    explicit TFlagScope(bool& flag) : FFlag(flag), FFormer(flag) { FFlag = true; }
    ~TFlagScope() { FFlag = FFormer; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
    bool FFormer;
};

} // namespace

void TForm1::FormCloseQuery(bool& CanClose) {
    CanClose = FSkin.AskQuestion(kExitQuestion) != TQuestionAnswer::No;
}

void TForm1::SpeedButton1Click() {
    FSkin.Close();
}

void TForm1::N23Click() {
    FSkin.Close();
}

bool TForm1::AskToExit() {
    const TFlagScope open(FExitQuestionOpen);
    bool canClose = true;
    FormCloseQuery(canClose);
    // A signal that came while the question was open has answered it.
    return canClose || FCloseConfirmed;
}

bool TForm1::CloseQuery(bool fromWindowSystem) noexcept {
    bool closes = false;
    Guarded([this, fromWindowSystem, &closes] {
        // The session's end closes the window from inside the program; a close from the
        // window system (the close box, Alt+F4) is the user's own.
        const bool sessionEnds = FSessionEnding && !fromWindowSystem;
        if (!FCloseConfirmed && !sessionEnds && !AskToExit()) {
            return;
        }
        FCloseConfirmed = true;
        if (FBatchRunning) {
            // The walk stops at the next directory; the close follows when it has unwound.
            FStopRequested = true;
            return;
        }
        closes = true;
    });
    return closes;
}

void TForm1::InterruptionReceived() noexcept {
    Guarded([this] {
        FCloseConfirmed = true;
        if (FExitQuestionOpen) {
            // A close that asked goes on as confirmed once its question has gone; the close
            // asked for here ends the program where the session's end asked instead.
            FSkin.CloseQuestions();
            FSkin.CloseSoon();
            return;
        }
        if (FBatchRunning) {
            FStopRequested = true; // the close follows when the walk has unwound
            return;
        }
        FSkin.Close();
    });
}

bool TForm1::SessionEnds(bool mayAsk) {
    if (SessionWouldAsk()) {
        if (mayAsk && !AskToExit()) {
            return false;
        }
        // Answered once: the close that the end of the session brings asks nothing more. No
        // message tells the program that the session goes on after all; the user coming back
        // to it does.
        FSessionEnding = true;
        FSkin.WatchForUserInput();
        // Whatever the session manager does next, the rules are kept.
        const TSkinRuleFields fields(FSkin);
        SaveSettings(fields);
    }
    return true;
}
