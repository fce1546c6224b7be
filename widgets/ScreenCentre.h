#pragma once

class QWidget;

// Moves a top-level window, at the size it has, to the middle of its screen (its parent's
// screen, else the primary one).
void CentreOnScreen(QWidget& window);
