#pragma once

class QWidget;

// Brings a shown top-level window back in front of the others and gives it the keyboard: a
// minimised window is restored first.
void BringToFront(QWidget& window);

// The window that a box opened for parent belongs to: the innermost modal window that is open,
// when there is one, else parent. A box that belonged to a window behind an open modal window
// (the main window behind the about window) would open behind that modal window, out of sight,
// while holding the keyboard and blocking it.
QWidget* BoxOwner(QWidget* parent);

// Lets box stay on top when its owner does: a window manager that stacks windows that stay on
// top above all others would otherwise put the box under its own owner.
void StayOnTopWithOwner(QWidget& box);
