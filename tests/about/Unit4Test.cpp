#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "about/MakerDetails.h"
#include "about/Unit4.h"

namespace {

// The about window's skin: records each showing and runs what happens while the window is open.
class TFakeForm2Skin : public TForm2Skin {
public:
    void ShowModalWindow(bool centre) override {
        Centred.push_back(centre);
        Open = true;
        if (WhileOpen) {
            WhileOpen();
        }
        Open = false;
    }
    void CloseModalWindow() override { Open = false; }
    void BringToFront() override { ++FrontRequests; }

    std::function<void()> WhileOpen;
    std::vector<bool> Centred;
    bool Open = false;
    int FrontRequests = 0;
};

} // namespace

class TUnit4Test : public ::testing::Test {
protected:
    TFakeForm2Skin Skin;
    TForm2 Form{Skin};
};

// Closed with the OK button (or Enter) the showing answers OK; closed otherwise (its close
// box, Alt+F4) it answers none. Escape does nothing: there is no cancel button.
TEST_F(TUnit4Test, TheModalResult) {
    Skin.WhileOpen = [this] { Form.OKButtonClick(); };
    EXPECT_EQ(Form.ShowModal(), TForm2::mrOk);
    EXPECT_FALSE(Skin.Open);
    Skin.WhileOpen = nullptr; // closed by the close box
    EXPECT_EQ(Form.ShowModal(), TForm2::mrNone);
    Skin.WhileOpen = [this] { Form.OKButtonClick(); };
    EXPECT_EQ(Form.ShowModal(), TForm2::mrOk);
}

TEST_F(TUnit4Test, CentredTheFirstTimeOnly) {
    Form.ShowModal();
    Form.ShowModal();
    Form.ShowModal();
    EXPECT_EQ(Skin.Centred, (std::vector<bool>{true, false, false}));
}

// A request while the window is open keeps it single: it comes to the front, and the request
// answers at once, while the first showing goes on to its own end.
TEST_F(TUnit4Test, ASecondRequestKeepsOneWindow) {
    int inner = -1;
    Skin.WhileOpen = [this, &inner] {
        EXPECT_TRUE(Form.Showing());
        inner = Form.ShowModal();
        Form.OKButtonClick();
    };
    EXPECT_EQ(Form.ShowModal(), TForm2::mrOk);
    EXPECT_EQ(inner, TForm2::mrNone);
    EXPECT_EQ(Skin.Centred.size(), 1u);
    EXPECT_EQ(Skin.FrontRequests, 1);
    EXPECT_FALSE(Form.Showing());
}

// The links top to bottom; the one that shows the contact numbers opens a mail address, and
// the second web address leads to another host than its caption names.
TEST_F(TUnit4Test, TheLinks) {
    const auto& links = TForm2::Links();
    EXPECT_STREQ(links[0].Name, "cwHyperLink1");
    EXPECT_EQ(links[0].Caption, kMakerHomePage);
    EXPECT_EQ(links[0].URL, kMakerHomePage);
    EXPECT_STREQ(links[1].Name, "cwHyperLink3");
    EXPECT_EQ(links[1].Caption, kMakerWebCaption);
    EXPECT_EQ(links[1].URL, kMakerWebLink);
    EXPECT_EQ(links[1].URL.find(links[1].Caption.substr(0, links[1].Caption.find('/'))),
              std::string::npos);
    EXPECT_STREQ(links[2].Name, "cwHyperLink2");
    EXPECT_EQ(links[2].Caption, std::string("QQ:") + kMakerQQNumber + " Tel:" + kMakerTelephone);
    EXPECT_EQ(links[2].URL, std::string("mailto:") + kMakerMailAddress);
}
