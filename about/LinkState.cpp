/*
 * Pressing with the left button fixes the normal colour at fuchsia.
 */
#include "about/LinkState.h"

bool TLinkState::Pressed(bool leftButton) {
    if (!leftButton) {
        return false;
    }
    FNormalColour = clFuchsia;
    return true;
}
