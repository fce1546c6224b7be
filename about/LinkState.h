#pragma once

#include "about/Colour.h"

// What a hyperlink label shows as the pointer comes and goes and the link is pressed: its
// caption is blue at first, red while the pointer is over it, and once the link has been
// pressed its normal colour is fuchsia for as long as the label lives. Each skin's label keeps
// one and draws the caption in TextColour().
class TLinkState {
public:
    TColour TextColour() const { return FTextColour; }
    // The colour the caption takes again when the pointer leaves.
    TColour NormalColour() const { return FNormalColour; }

    void PointerEntered() { FTextColour = clRed; }
    void PointerLeft() { FTextColour = FNormalColour; }
    // Hidden with the pointer on it (its window closed), the label gets no leave: the pointer
    // is no longer over it all the same.
    void Hidden() { FTextColour = FNormalColour; }
    // A mouse button pressed on the label: answers whether the link opens its target, which only
    // the left button does; the caption stays red until the pointer leaves.
    bool Pressed(bool leftButton);

private:
    TColour FNormalColour = clBlue;
    TColour FTextColour = clBlue;
};
