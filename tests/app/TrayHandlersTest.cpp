#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "about/MakerDetails.h"
#include "about/Unit4.h"
#include "tests/app/Form1Fixture.h"

namespace {

// The about window's skin, with what happens while it is open.
class TAboutSkin : public TForm2Skin {
public:
    void ShowModalWindow(bool) override {
        ++Showings;
        if (WhileOpen) {
            WhileOpen();
        }
    }
    void CloseModalWindow() override {}
    void BringToFront() override { ++FrontRequests; }
    std::function<void()> WhileOpen;
    int Showings = 0;
    int FrontRequests = 0;
};

} // namespace

class TTrayHandlersTest : public TForm1Test {
protected:
    void ExpectShown() {
        EXPECT_TRUE(Skin.WindowShown);
        EXPECT_TRUE(Skin.TaskbarButtonShown);
        EXPECT_FALSE(Skin.N17Enabled);
        EXPECT_TRUE(Skin.N18Enabled);
        EXPECT_FALSE(Form->InTray());
    }
    void ExpectInTray() {
        EXPECT_FALSE(Skin.WindowShown);
        EXPECT_FALSE(Skin.TaskbarButtonShown);
        EXPECT_TRUE(Skin.N17Enabled);
        EXPECT_FALSE(Skin.N18Enabled);
        EXPECT_TRUE(Form->InTray());
    }
};

// The two states and the actions between them: "最小化显示(&M)" hides, a click on the icon or
// "显示主程序(&S)" shows, and exactly one of the two items is offered at any time.
TEST_F(TTrayHandlersTest, HideToTheTrayAndComeBack) {
    ExpectShown();
    Press(&TForm1::N18Click);
    ExpectInTray();
    EXPECT_EQ(Skin.Restores, 0); // hiding minimises nothing, so showing restores nothing
    Press(&TForm1::N17Click);    // the icon's click
    ExpectShown();
    EXPECT_EQ(Skin.FrontRequests, 1);
    // A click on the icon while the window is shown changes nothing but the foreground.
    Press(&TForm1::N17Click);
    ExpectShown();
    EXPECT_EQ(Skin.FrontRequests, 2);
}

// Minimising the window (or its taskbar button) minimises the application, which hides the
// window to the tray; the show action restores it.
TEST_F(TTrayHandlersTest, MinimisingHidesToTheTray) {
    Skin.Minimized = true;
    Form->ApplicationMinimized();
    ExpectInTray();
    Press(&TForm1::N17Click);
    ExpectShown();
    EXPECT_FALSE(Skin.Minimized);
    EXPECT_EQ(Skin.Restores, 1);
}

// FormCreate binds the minimise event; before it, a minimised window stays minimised.
TEST_F(TTrayHandlersTest, TheMinimiseEventIsBoundByFormCreate) {
    Destroy();
    Form = std::make_unique<TForm1>(Skin);
    Skin.Form = Form.get();
    Form->ApplicationMinimized();
    ExpectShown();
    Press(&TForm1::FormCreate);
    Form->ApplicationMinimized();
    ExpectInTray();
}

TEST_F(TTrayHandlersTest, WithoutANotificationAreaTheWindowNeverHides) {
    Skin.TrayExists = false;
    Press(&TForm1::N18Click);
    ExpectShown();
    Form->ApplicationMinimized();
    ExpectShown();
}

TEST_F(TTrayHandlersTest, TheLinksOpenTheMakersPages) {
    Press(&TForm1::N20Click);
    Press(&TForm1::N14Click);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"open", kMakerHomePage}, {"Open", std::string("mailto:") + kMakerMailAddress}};
    EXPECT_EQ(Skin.Links, expected);
}

// The about window opens modally, from the window shown or hidden in the tray; a second
// request while it is open (the tray menu stays usable) keeps it single.
TEST_F(TTrayHandlersTest, TheAboutWindowOpensAndStaysSingle) {
    TAboutSkin aboutSkin;
    TForm2 about(aboutSkin);
    Press(&TForm1::N15Click); // none yet: nothing happens
    Form->SetAboutWindow(&about);
    Press(&TForm1::N18Click);
    aboutSkin.WhileOpen = [this] { Press(&TForm1::N15Click); };
    Press(&TForm1::N15Click);
    EXPECT_EQ(aboutSkin.Showings, 1);
    EXPECT_EQ(aboutSkin.FrontRequests, 1);
    ExpectInTray();
    EXPECT_TRUE(Skin.Errors.empty());
}
