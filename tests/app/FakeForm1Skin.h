#pragma once

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Form1Skin.h"
#include "app/Unit1.h"
#include "platform/Exceptions.h"
#include "rules/RuleLayout.h"

// The main window's skin as a test sees it: the fields, panels, rows and menu items as plain
// values, the dialogs answered from queues filled ahead of time, and everything asked for
// recorded. A dialog asked for with no answer queued shows nothing and never blocks: it is
// recorded in Unexpected and answered as a cancel (a question: No).
class TFakeForm1Skin : public TForm1Skin {
public:
    // The logic whose close the window's Close() asks for; set by the fixture.
    TForm1* Form = nullptr;

    // What the window shows. The design's state at start: empty fields, N17 greyed.
    std::array<std::string, kRuleFieldCount> Fields;
    std::array<std::string, 4> Panels;
    std::string Progress;
    std::vector<std::string> Rows;
    // How many rows the list held when it was last scrolled to its last row.
    std::size_t RowsScrolledTo = 0;
    bool N17Enabled = false;
    bool N18Enabled = true;
    bool TrayExists = true;
    bool WindowShown = true;
    bool TaskbarButtonShown = true;
    bool Minimized = false;
    int Restores = 0;
    int FrontRequests = 0;
    std::optional<TColour> HintColour;
    // The window has closed, which ends the program's message loop.
    bool Closed = false;

    // Dialogs, answered ahead of time. whileOpen runs while the question is open (a signal,
    // say); a question that it closes (CloseQuestions) answers Closed instead.
    void NextAnswer(TQuestionAnswer answer, std::function<void()> whileOpen = {}) {
        FAnswers.push_back({answer, std::move(whileOpen)});
    }
    void NextDirectory(const std::string& directory) { FDirectories.push_back({directory}); }
    void NextDirectoryCancel() { FDirectories.push_back({std::nullopt}); }
    // The chooser's own failure: "Unable to create directory".
    void NextDirectoryFailure() { FDirectories.push_back({std::nullopt, true}); }
    // An empty name stands for a cancelled save dialog.
    void NextSaveFileName(const std::string& fileName) { FSaveNames.push_back(fileName); }

    std::vector<std::string> Questions;
    // The error boxes' texts, in order.
    std::vector<std::string> Errors;
    // The links handed to the shell: verb and target.
    std::vector<std::pair<std::string, std::string>> Links;
    // Dialogs asked for with an empty queue: "AskQuestion", "SelectDirectory", "SaveFileName".
    std::vector<std::string> Unexpected;
    int ClosedQuestions = 0;

    // What happens while the logic lets messages run (a press, a close request), with the
    // number of that run, from 1.
    std::function<void(int run)> WhileMessagesRun;
    int MessageRuns = 0;
    // The hint colour fails to be set (standing for a failure early in FormCreate).
    bool FailHintColour = false;

    // The user presses a key in the program.
    void UserPresses() {
        if (FWatchingInput) {
            FWatchingInput = false;
            Form->UserInputCame();
        }
    }
    // The window system's close: the close box or Alt+F4.
    void CloseBox() { CloseAsked(true); }
    // Runs what was asked for "soon", as the event loop would once the current event is done.
    void RunPosted() {
        std::vector<std::function<void()>> posted;
        posted.swap(FPosted);
        for (const std::function<void()>& run : posted) {
            run();
        }
    }
    bool HasPendingAnswers() const {
        return !FAnswers.empty() || !FDirectories.empty() || !FSaveNames.empty();
    }

    std::string RuleFieldText(int editNumber) const override {
        return Fields.at(RuleFieldIndex(editNumber));
    }
    void SetRuleFieldText(int editNumber, const std::string& text) override {
        Fields.at(RuleFieldIndex(editNumber)) = text;
    }
    void SetStatusPanel(int panel, std::string_view text) override {
        Panels.at(static_cast<std::size_t>(panel)) = text;
    }
    void SetProgressLine(std::string_view label, std::string_view path) override {
        Progress = std::string(label) + std::string(path);
    }
    void ClearResultRows() override { Rows.clear(); }
    void AddResultRow(const std::string& path) override { Rows.push_back(path); }
    void ShowLastResultRow() override { RowsScrolledTo = Rows.size(); }
    void EnableN17(bool enabled) override { N17Enabled = enabled; }
    void EnableN18(bool enabled) override { N18Enabled = enabled; }
    bool NotificationAreaExists() const override { return TrayExists; }
    void ShowWindow() override { WindowShown = true; }
    void HideWindow() override { WindowShown = false; }
    void ShowTaskbarButton(bool shown) override { TaskbarButtonShown = shown; }
    void RestoreApplication() override {
        if (Minimized) {
            Minimized = false;
            ++Restores;
        }
    }
    void BringToFront() override { ++FrontRequests; }
    void SetHintColour(TColour colour) override {
        if (FailHintColour) {
            throw Exception("No hint colour here");
        }
        HintColour = colour;
    }
    TQuestionAnswer AskQuestion(std::string_view text) override {
        Questions.emplace_back(text);
        if (FAnswers.empty()) {
            Unexpected.emplace_back("AskQuestion");
            return TQuestionAnswer::No;
        }
        TAnswer answer = std::move(FAnswers.front());
        FAnswers.pop_front();
        ++FOpenQuestions;
        FQuestionClosed = false;
        if (answer.WhileOpen) {
            answer.WhileOpen();
        }
        --FOpenQuestions;
        return FQuestionClosed ? TQuestionAnswer::Closed : answer.Answer;
    }
    void CloseQuestions() override {
        if (FOpenQuestions > 0) {
            ++ClosedQuestions;
            FQuestionClosed = true;
        }
    }
    void ShowError(const std::string& message) override { Errors.push_back(message); }
    bool SelectDirectory(std::string& directory) override {
        if (FDirectories.empty()) {
            Unexpected.emplace_back("SelectDirectory");
            return false;
        }
        const TDirectoryAnswer answer = FDirectories.front();
        FDirectories.pop_front();
        if (answer.Failure) {
            throw Exception("Unable to create directory");
        }
        if (!answer.Directory) {
            return false;
        }
        directory = *answer.Directory;
        return true;
    }
    std::string SaveFileName() override {
        if (FSaveNames.empty()) {
            Unexpected.emplace_back("SaveFileName");
            return {};
        }
        std::string name = FSaveNames.front();
        FSaveNames.pop_front();
        return name;
    }
    void OpenLink(std::string_view verb, std::string_view target) override {
        Links.emplace_back(verb, target);
    }
    void Close() override { CloseAsked(false); }
    void CloseSoon() override {
        FPosted.push_back([this] { CloseAsked(false); });
    }
    void ProcessMessages() override {
        ++MessageRuns;
        RunPosted();
        if (WhileMessagesRun) {
            WhileMessagesRun(MessageRuns);
        }
    }
    void WatchForUserInput() override { FWatchingInput = true; }

    bool WatchingInput() const { return FWatchingInput; }

private:
    struct TAnswer {
        TQuestionAnswer Answer;
        std::function<void()> WhileOpen;
    };
    struct TDirectoryAnswer {
        std::optional<std::string> Directory;
        bool Failure = false;
    };

    void CloseAsked(bool fromWindowSystem) {
        if (Form->CloseQuery(fromWindowSystem)) {
            WindowShown = false;
            Closed = true;
        }
    }

    std::deque<TAnswer> FAnswers;
    std::deque<TDirectoryAnswer> FDirectories;
    std::deque<std::string> FSaveNames;
    std::vector<std::function<void()>> FPosted;
    int FOpenQuestions = 0;
    bool FQuestionClosed = false;
    bool FWatchingInput = false;
};
