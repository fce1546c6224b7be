/*
 * Runs the about window's modal showing through its skin and keeps it to one showing at a time.
 * Only the first showing in a run is centred. OKButtonClick sets the result that ShowModal returns
 * once the skin's modal loop ends.
 */
#include "about/Unit4.h"

#include "about/MakerDetails.h"

TForm2* Form2 = nullptr;

namespace {

// Clears a flag when the object goes, however the showing ends.
class TShowingScope {
public:
    explicit TShowingScope(bool& showing) : FShowing(showing) { FShowing = true; }
    ~TShowingScope() { FShowing = false; }
    TShowingScope(const TShowingScope&) = delete;
    TShowingScope& operator=(const TShowingScope&) = delete;

private:
    bool& FShowing;
};

} // namespace

int TForm2::ShowModal() {
    if (FShowing) {
        FSkin.BringToFront();
        return mrNone;
    }
    // The scope clears FShowing even when the skin's showing throws, so a later request can show
    // the window again.
    const TShowingScope showing(FShowing);
    const bool centre = !FShownBefore;
    FShownBefore = true;
    // Reset for each showing, so any close other than OKButtonClick returns mrNone.
    FModalResult = mrNone;
    FSkin.ShowModalWindow(centre);
    return FModalResult;
}

void TForm2::OKButtonClick() {
    FModalResult = mrOk;
    FSkin.CloseModalWindow();
}

const std::array<TAboutLink, 3>& TForm2::Links() {
    static const std::array<TAboutLink, 3> links = {{
        {"cwHyperLink1", kMakerHomePage, kMakerHomePage},
        {"cwHyperLink3", kMakerWebCaption, kMakerWebLink},
        {"cwHyperLink2", kMakerContactCaption, kMakerMailLink},
    }};
    return links;
}
