#pragma once

class QWidget;

// Brings a shown top-level window back in front of the others and gives it the keyboard: a
// minimised window is restored first.
void BringToFront(QWidget& window);
