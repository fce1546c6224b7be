/*
 * Draws a flat tool button. The constructor turns on auto-raise, so the style paints the frame
 * only under the pointer or while the button is pressed, and keeps the button out of the focus
 * chain. paintEvent lets the style draw that frame with the text and icon stripped, then centres
 * the picture and caption itself.
 */
#include "widgets/SpeedButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFocusPolicy(Qt::NoFocus);
}

void TSpeedButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);

    // The style draws the frame; the content is placed here, since styles put a picture
    // beside its text at the left edge.
    QStyleOptionToolButton frame = option;
    frame.text.clear();
    frame.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, frame);

    const QPixmap picture = icon().pixmap(iconSize(), devicePixelRatio(),
                                          isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const QSize pictureSize = picture.isNull() ? QSize() : picture.deviceIndependentSize().toSize();
    // The gap only separates two things: with no picture or no caption it is 0.
    const int gap = picture.isNull() || text().isEmpty() ? 0 : kSpacing;
    const int textWidth = fontMetrics().horizontalAdvance(text());
    QRect content(0, 0, pictureSize.width() + gap + textWidth, height());
    // The block is centred: a 30-pixel block on an 80-pixel button starts at 25.
    content.moveLeft((width() - content.width()) / 2);
    // A pressed or checked button shifts its content by the style's button-shift metrics.
    if (option.state & (QStyle::State_Sunken | QStyle::State_On)) {
        content.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                          style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    if (!picture.isNull()) {
        painter.drawPixmap(content.left(), content.top() + (height() - pictureSize.height()) / 2,
                           picture);
    }
    const QRect textRect(content.left() + pictureSize.width() + gap, content.top(), textWidth,
                         content.height());
    painter.drawItemText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic,
                         palette(), isEnabled(), text(), QPalette::ButtonText);
}
