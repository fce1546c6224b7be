/*
 * Draws a hyperlink label with Qt and passes pointer and press events to its TLinkState, whose
 * colours paint the caption. A left press hands URL to the opener, which is DefaultOpener unless
 * SetOpener gave another.
 */
#include "about/qt/HyperLink.h"

#include <utility>

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/LinkFont.h"
#include "widgets/UrlOpener.h"

namespace {

QColor ToQColor(TColour colour) {
    return QColor(colour.Red, colour.Green, colour.Blue);
}

} // namespace

TcwHyperLink::TcwHyperLink(QWidget* parent) : QWidget(parent), FOpener(DefaultOpener) {
    setFont(DefaultFont());
}

void TcwHyperLink::SetCaption(const QString& caption) {
    FCaption = caption;
    update();
}

void TcwHyperLink::SetColor(const QColor& colour) {
    FColor = colour;
    update();
}

QColor TcwHyperLink::TextColour() const {
    return ToQColor(FState.TextColour());
}

QColor TcwHyperLink::NormalColour() const {
    return ToQColor(FState.NormalColour());
}

void TcwHyperLink::SetOpener(TOpener opener) {
    // Calling an empty std::function throws bad_function_call, so an empty opener falls back to
    // DefaultOpener.
    FOpener = opener ? std::move(opener) : TOpener(DefaultOpener);
}

void TcwHyperLink::DefaultOpener(const QUrl& url) {
    OpenUrlQuietly(url);
}

QFont TcwHyperLink::DefaultFont() {
    return LinkFont();
}

void TcwHyperLink::paintEvent(QPaintEvent* /*event*/) {
    const QFontMetrics metrics(font());
    // The size leaves 3 pixels left and right and 1 above and below: a caption 60 wide with a font
    // height of 14 gives 66 by 16.
    const QSize textSize(metrics.horizontalAdvance(FCaption) + 6, metrics.height() + 2);
    if (size() != textSize) {
        resize(textSize);
    }
    QPainter painter(this);
    painter.fillRect(rect(), FColor.isValid() ? FColor : palette().color(QPalette::Window));
    painter.setFont(font());
    painter.setPen(TextColour());
    painter.drawText(3, 1 + metrics.ascent(), FCaption);
}

void TcwHyperLink::enterEvent(QEnterEvent* event) {
    FState.PointerEntered();
    update();
    QWidget::enterEvent(event);
}

void TcwHyperLink::leaveEvent(QEvent* event) {
    FState.PointerLeft();
    update();
    QWidget::leaveEvent(event);
}

void TcwHyperLink::hideEvent(QHideEvent* event) {
    // Asks for no repaint: the next paint, when the label shows again, uses the normal colour.
    FState.Hidden();
    QWidget::hideEvent(event);
}

void TcwHyperLink::mousePressEvent(QMouseEvent* event) {
    // Pressed makes the normal colour fuchsia, and that colour shows once the pointer leaves.
    if (FState.Pressed(event->button() == Qt::LeftButton)) {
        // A target that cannot be opened is not reported, and nothing may leave this handler.
        try {
            FOpener(QUrl(FURL));
        } catch (...) {
        }
        update();
    }
    // The base handler sees every press, whether left or not.
    QWidget::mousePressEvent(event);
}
