#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/Form1Fixture.h"

namespace {

const std::string kExitQuestion = "确认退出Zeroraz网页批量修改器吗?";

bool Saved(const std::string& settings, const std::string& text) {
    return ReadBytes(settings).find(text) != std::string::npos;
}

} // namespace

using TExitHandlersTest = TForm1Test;

// Every close request asks; only "否[&N]" (or Escape, which chooses it) keeps the program.
// "是[&Y]" (or Enter), and the box closed without a button, end it.
TEST_F(TExitHandlersTest, TheExitQuestion) {
    struct TCase {
        const char* Name;
        TQuestionAnswer Answer;
        bool Closes;
    };
    const TCase answers[] = {{"是[&Y] or Enter", TQuestionAnswer::Yes, true},
                             {"否[&N] or Escape", TQuestionAnswer::No, false},
                             {"close box or Alt+F4", TQuestionAnswer::Closed, true}};
    struct TRequest {
        const char* Name;
        void (*Ask)(TForm1Test&, TForm1&, TFakeForm1Skin&);
    };
    const TRequest requests[] = {
        {"退出",
         [](TForm1Test&, TForm1& form, TFakeForm1Skin&) { form.Run(&TForm1::SpeedButton1Click); }},
        {"退 出(&Exit)",
         [](TForm1Test&, TForm1& form, TFakeForm1Skin&) { form.Run(&TForm1::N23Click); }},
        {"the close box", [](TForm1Test&, TForm1&, TFakeForm1Skin& skin) { skin.CloseBox(); }},
    };
    for (const TRequest& request : requests) {
        for (const TCase& c : answers) {
            SCOPED_TRACE(std::string(request.Name) + ", " + c.Name);
            Destroy();
            Skin = {};
            Create();
            Skin.NextAnswer(c.Answer);
            request.Ask(*this, *Form, Skin);
            EXPECT_EQ(Skin.Questions, std::vector<std::string>{kExitQuestion});
            EXPECT_EQ(Skin.Closed, c.Closes);
        }
    }
}

TEST_F(TExitHandlersTest, NoKeepsAWindowInTheTrayHidden) {
    Press(&TForm1::N18Click);
    Skin.NextAnswer(TQuestionAnswer::No);
    Press(&TForm1::N23Click);
    EXPECT_FALSE(Skin.Closed);
    EXPECT_FALSE(Skin.WindowShown);
    EXPECT_TRUE(Form->InTray());
    EXPECT_EQ(Skin.Questions.size(), 1u);
}

// Logging out: asked once, and only with the session manager's leave; an answer other than
// "否[&N]" saves the rules at once, and the close that ends the session asks nothing more.
TEST_F(TExitHandlersTest, TheEndOfTheSession) {
    struct TCase {
        const char* Name;
        bool MayAsk;
        TQuestionAnswer Answer;
        bool Ends;
    };
    const TCase cases[] = {{"yes", true, TQuestionAnswer::Yes, true},
                           {"no", true, TQuestionAnswer::No, false},
                           {"closed", true, TQuestionAnswer::Closed, true},
                           {"no leave to ask", false, TQuestionAnswer::No, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Destroy();
        std::filesystem::remove(SettingsFile());
        Skin = {};
        Create();
        SetRule(1, "kept at log-out");
        EXPECT_TRUE(Form->SessionWouldAsk());
        if (c.MayAsk) {
            Skin.NextAnswer(c.Answer);
        }
        EXPECT_EQ(Form->SessionEnds(c.MayAsk), c.Ends);
        EXPECT_EQ(Skin.Questions.size(), c.MayAsk ? 1u : 0u);
        EXPECT_EQ(Saved(SettingsFile(), "name1=kept at log-out"), c.Ends);
        EXPECT_EQ(Skin.WatchingInput(), c.Ends);
        if (!c.Ends) {
            EXPECT_TRUE(Form->SessionWouldAsk());
            continue;
        }
        // The session manager asks again, then closes the window: nothing more is asked.
        EXPECT_FALSE(Form->SessionWouldAsk());
        EXPECT_TRUE(Form->SessionEnds(true));
        Skin.Close();
        EXPECT_TRUE(Skin.Closed);
        EXPECT_EQ(Skin.Questions.size(), c.MayAsk ? 1u : 0u);
        EXPECT_TRUE(Skin.Unexpected.empty());
    }
}

// The log-out is cancelled after "是[&Y]" (another program refused, or the user backed out):
// once the user is back at the program, or closes it from the window system, the exit
// question is asked again; so is it at the next log-out.
TEST_F(TExitHandlersTest, ACancelledLogOutAsksAgain) {
    struct TCase {
        const char* Name;
        bool KeyFirst;
        bool CloseBox;
    };
    const TCase cases[] = {{"退出 after a key", true, false}, {"close box", false, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Destroy();
        Skin = {};
        Create();
        Skin.NextAnswer(TQuestionAnswer::Yes);
        EXPECT_TRUE(Form->SessionEnds(true));

        Skin.NextAnswer(TQuestionAnswer::No);
        if (c.KeyFirst) {
            Skin.UserPresses();
        }
        if (c.CloseBox) {
            Skin.CloseBox();
        } else {
            Press(&TForm1::SpeedButton1Click);
        }
        EXPECT_FALSE(Skin.Closed);
        EXPECT_EQ(Skin.Questions.size(), 2u);

        Skin.UserPresses();
        Skin.NextAnswer(TQuestionAnswer::No);
        EXPECT_FALSE(Form->SessionEnds(true));
        EXPECT_EQ(Skin.Questions.size(), 3u);
        EXPECT_TRUE(Skin.Unexpected.empty());
    }
}

// SIGINT, SIGTERM and SIGHUP end the program as a confirmed exit: without the question.
TEST_F(TExitHandlersTest, AnInterruptionIsAConfirmedExit) {
    SetRule(1, "kept at the signal");
    Form->InterruptionReceived();
    EXPECT_TRUE(Skin.Closed);
    EXPECT_TRUE(Skin.Questions.empty());
    Destroy();
    EXPECT_TRUE(Saved(SettingsFile(), "name1=kept at the signal"));
}

// A signal that comes while the exit question is open (the user has not answered yet, and
// would answer "否[&N]") closes the question and ends the program as a confirmed exit, the
// rules saved.
TEST_F(TExitHandlersTest, AnInterruptionAnswersTheOpenExitQuestion) {
    struct TCase {
        const char* Name;
        bool Session;
    };
    for (const TCase c : {TCase{"退出", false}, TCase{"the session's end", true}}) {
        SCOPED_TRACE(c.Name);
        Destroy();
        std::filesystem::remove(SettingsFile());
        Skin = {};
        Create();
        SetRule(1, "kept at the signal");
        Skin.NextAnswer(TQuestionAnswer::No, [this] { Form->InterruptionReceived(); });
        if (c.Session) {
            EXPECT_TRUE(Form->SessionEnds(true));
        } else {
            Press(&TForm1::SpeedButton1Click);
        }
        Skin.RunPosted(); // the event loop, once the question has gone
        EXPECT_TRUE(Skin.Closed);
        EXPECT_EQ(Skin.ClosedQuestions, 1);
        EXPECT_EQ(Skin.Questions.size(), 1u);
        EXPECT_TRUE(Skin.Errors.empty());
        Destroy();
        EXPECT_TRUE(Saved(SettingsFile(), "name1=kept at the signal"));
    }
}
