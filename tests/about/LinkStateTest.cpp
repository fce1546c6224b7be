#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "about/LinkState.h"

namespace {

enum class TEvent { Enter, Leave, Hide, PressLeft, PressOther };

struct TStep {
    TEvent Event;
    TColour Text; // the caption's colour afterwards
    bool Opens = false;
};

struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
};

} // namespace

// Blue at first, red under the pointer; a press with the left button opens the target and
// makes fuchsia the normal colour for good; the caption stays red until the pointer leaves.
TEST(TLinkStateTest, TheCaptionsColours) {
    const TCase cases[] = {
        {"hover", {{TEvent::Enter, clRed}, {TEvent::Leave, clBlue}}},
        {"press",
         {{TEvent::Enter, clRed},
          {TEvent::PressLeft, clRed, true},
          {TEvent::Leave, clFuchsia},
          {TEvent::Enter, clRed},
          {TEvent::Leave, clFuchsia},
          {TEvent::PressLeft, clFuchsia, true}}},
        {"other buttons",
         {{TEvent::Enter, clRed}, {TEvent::PressOther, clRed}, {TEvent::Leave, clBlue}}},
        // Its window closed with the pointer on it: no leave comes, and the next showing
        // starts in the normal colour.
        {"hidden", {{TEvent::Enter, clRed}, {TEvent::Hide, clBlue}}},
        {"hidden after a press",
         {{TEvent::Enter, clRed}, {TEvent::PressLeft, clRed, true}, {TEvent::Hide, clFuchsia}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLinkState link;
        EXPECT_EQ(link.TextColour(), clBlue);
        for (std::size_t i = 0; i < c.Steps.size(); ++i) {
            SCOPED_TRACE(i);
            const TStep& step = c.Steps[i];
            bool opens = false;
            switch (step.Event) {
            case TEvent::Enter:
                link.PointerEntered();
                break;
            case TEvent::Leave:
                link.PointerLeft();
                break;
            case TEvent::Hide:
                link.Hidden();
                break;
            case TEvent::PressLeft:
            case TEvent::PressOther:
                opens = link.Pressed(step.Event == TEvent::PressLeft);
                break;
            }
            EXPECT_EQ(opens, step.Opens);
            EXPECT_EQ(link.TextColour(), step.Text);
        }
    }
}
