#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Form1Skin.h"
#include "batch/BatchRun.h"
#include "batch/BatchStep.h"
#include "scan/DiskScan.h"

class TForm2;
class TStringList;

// The main window's logic, free of any toolkit: its described handlers, the batch they run
// through the scanner DiskScan1, the settings load and save, the exit question's rules and
// hiding to the tray. What it shows and asks goes through its skin (TForm1Skin), which draws
// the window and forwards the window's events here: each through Run, so that no failure
// leaves a handler.
class TForm1 {
public:
    using THandler = void (TForm1::*)();

    explicit TForm1(TForm1Skin& skin);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Handlers, named after the control and the event they are bound to.
    void FormCreate();
    void FormDestroy();
    void FormCloseQuery(bool& CanClose);
    void N17Click();
    void N18Click();
    void N14Click();
    void N20Click();
    void N15Click();
    void SpeedButton1Click();
    void N23Click();
    void SpeedButton3Click();
    void SpeedButton5Click();
    void DiskScan1DirFound(TObject* Sender, const std::string& Directory);
    void DiskScan1FileFound(TObject* Sender, const std::string& FileName);
    void Button1Click();
    void ProcessCurrentFile();

    // Runs a handler as the window's events do: a failure is shown in the standard error
    // box (EAbort silently), and nothing leaves. Answers whether the handler ran to its end.
    bool Run(THandler handler) noexcept {
        return Guarded([this, handler] { (this->*handler)(); });
    }
    template <class F> bool Guarded(F&& body) noexcept;

    // The hidden Button1 clicked: the pass over the current file, every failure discarded.
    void ClickButton1() noexcept;

    // Events the skin forwards beside the handlers.

    // The application has minimised (the window's or the taskbar button's minimise): the
    // hide action, once FormCreate has bound it.
    void ApplicationMinimized() noexcept;
    // A request to close the main window; fromWindowSystem: the close box, Alt+F4 (as against
    // the program's own close). Every request passes the exit question first; answers whether
    // the window closes now, which ends the message loop. An exit confirmed during a batch
    // stops the walk at the next directory and closes once the walk has unwound.
    bool CloseQuery(bool fromWindowSystem) noexcept;
    // SIGINT, SIGTERM or SIGHUP came: an exit as if confirmed. An exit question that is open
    // is closed and taken as answered; a batch stops at the next directory; the program ends
    // normally, the rules saved.
    void InterruptionReceived() noexcept;
    // The end of the session: whether the exit question would be asked (nothing answered
    // yet); the session manager's leave to ask is sought only then.
    bool SessionWouldAsk() const { return !FCloseConfirmed && !FSessionEnding; }
    // The end of the session: asks when mayAsk and nothing was answered yet; answers whether
    // the program may end. Once it may, the settings are saved, and the close by which the
    // session ends the program asks nothing more. Should the session go on after all, the
    // user's next press of a key or a mouse button in the program, or a close from the window
    // system (the close box, Alt+F4), asks again. Raises what saving the settings raises.
    bool SessionEnds(bool mayAsk);
    // The user pressed a key or a mouse button in the program (WatchForUserInput).
    void UserInputCame() noexcept { FSessionEnding = false; }

    // The about window that N15Click shows; set by start-up once it exists. Not owned.
    void SetAboutWindow(TForm2* aboutWindow) { FAboutWindow = aboutWindow; }

    TDiskScan DiskScan1;
    std::unique_ptr<TStringList> FileLines;
    // Pending window messages run on entering a directory, but at most this often.
    std::chrono::milliseconds MessageInterval{40};

    // The full path (bytes, as on disk) of each row of the result list.
    const std::vector<std::string>& ResultPaths() const { return FResultPaths; }
    bool BatchRunning() const { return FBatchRunning; }
    // Hidden in the tray (the hide action ran, the show action not since).
    bool InTray() const { return FInTray; }

private:
    void ReadRules();
    void SetProgress(std::string_view label, const std::string& path);
    void LetMessagesRun();
    void ShowPendingResultRow();
    bool AskToExit();
    void ShowFailure(const std::exception_ptr& failure) noexcept;

    TForm1Skin& FSkin;
    TForm2* FAboutWindow = nullptr;
    TBatchRules FRules;
    // The batch that runs, from the Directory button's press to the end of its walk. The
    // window shows what becomes of each file itself, through its handlers.
    std::unique_ptr<TBatchRun> FRun;
    struct TNoSink : TBatchSink {
        void FileDone(const std::string&, const TFileReport&, const TStringList&) override {}
    } FNoSink;
    std::vector<std::string> FResultPaths;
    std::optional<std::chrono::steady_clock::time_point> FMessagesRunAt;
    bool FResultRowPending = false;
    bool FMinimizeBound = false;
    bool FInTray = false;
    bool FBatchRunning = false;
    bool FStopRequested = false;
    bool FCloseConfirmed = false;
    // The session manager was told that the program may end with the session.
    bool FSessionEnding = false;
    bool FExitQuestionOpen = false;
};

template <class F> bool TForm1::Guarded(F&& body) noexcept {
    try {
        std::forward<F>(body)();
        return true;
    } catch (...) {
        ShowFailure(std::current_exception());
        return false;
    }
}

// The main window, created at start-up.
extern TForm1* Form1;
// Full path of the file being processed.
extern std::string CurrentFileName;
// Files written back in the current batch.
extern std::int32_t ChangedCount;
