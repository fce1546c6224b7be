/*
 * Lays out a row of panel labels by hand on each resize and each new panel, and keeps a size grip
 * in the bottom-right corner above them.
 */
#include "widgets/StatusBar.h"

#include <algorithm>

#include <QLabel>
#include <QResizeEvent>
#include <QSizeGrip>

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent), FGrip(new QSizeGrip(this)) {
    // The bar takes the window's width and never widens it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    FGrip->resize(FGrip->sizeHint());
}

QLabel* TStatusBar::AddPanel(int width) {
    auto* label = new QLabel(this);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    label->setIndent(1);
    FPanels.push_back({label, width});
    // The grip is raised again because each newly created label stacks above it.
    FGrip->raise();
    LayOutPanels();
    return label;
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOutPanels();
}

void TStatusBar::LayOutPanels() {
    int x = 0;
    for (std::size_t i = 0; i < FPanels.size(); ++i) {
        const bool last = i + 1 == FPanels.size();
        // Panels of 100, 50 and 80 on a 400-pixel bar: the last starts at 150 and takes 250. A bar
        // narrower than 150 gives it width 0.
        const int width = last ? std::max(0, this->width() - x) : FPanels[i].Width;
        FPanels[i].Label->setGeometry(x, 0, width, height());
        x += width;
    }
    FGrip->move(width() - FGrip->width(), height() - FGrip->height());
}
