/*
 * Draws a clickable caption and, when it is pressed, opens FURL through a replaceable opener. The
 * text is blue, red while the pointer is over it, and fuchsia once clicked. The resting colour is
 * kept in FNormalColour, so leaving and hiding return to it. paintEvent sizes the widget to its
 * caption each time it draws.
 */
#include "widgets/HyperLink.h"

#include <utility>

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/BoldFont.h"
#include "widgets/UrlOpener.h"

namespace {

const QColor kLinkBlue(0, 0, 255);
const QColor kLinkRed(255, 0, 0);
const QColor kLinkFuchsia(255, 0, 255);

} // namespace

TcwHyperLink::TcwHyperLink(QWidget* parent)
    : QWidget(parent), FNormalColour(kLinkBlue), FTextColour(kLinkBlue), FOpener(DefaultOpener) {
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

void TcwHyperLink::SetOpener(TOpener opener) {
    // An empty opener puts DefaultOpener back, so FOpener is never empty when a click calls it.
    FOpener = opener ? std::move(opener) : TOpener(DefaultOpener);
}

void TcwHyperLink::DefaultOpener(const QUrl& url) {
    OpenUrlQuietly(url);
}

QFont TcwHyperLink::DefaultFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setUnderline(true);
    return BoldFont(font);
}

void TcwHyperLink::paintEvent(QPaintEvent* /*event*/) {
    const QFontMetrics metrics(font());
    // The width is the caption plus 3 pixels on each side, and the height is the line height plus
    // 1 above and 1 below, matching the offsets drawText uses.
    const QSize textSize(metrics.horizontalAdvance(FCaption) + 6, metrics.height() + 2);
    // Resizing from inside paint causes another paint at the new size; the comparison stops this
    // once the sizes agree.
    if (size() != textSize) {
        resize(textSize);
    }
    QPainter painter(this);
    // An invalid FColor, one that was never set, paints the palette's window colour instead.
    painter.fillRect(rect(), FColor.isValid() ? FColor : palette().color(QPalette::Window));
    painter.setFont(font());
    painter.setPen(FTextColour);
    painter.drawText(3, 1 + metrics.ascent(), FCaption);
}

void TcwHyperLink::enterEvent(QEnterEvent* event) {
    FTextColour = kLinkRed;
    update();
    QWidget::enterEvent(event);
}

void TcwHyperLink::leaveEvent(QEvent* event) {
    FTextColour = FNormalColour;
    update();
    QWidget::leaveEvent(event);
}

void TcwHyperLink::hideEvent(QHideEvent* event) {
    // A window closed under the pointer sends no leave event.
    FTextColour = FNormalColour;
    QWidget::hideEvent(event);
}

void TcwHyperLink::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A target that cannot be opened is not reported, and nothing may leave this handler.
        try {
            FOpener(QUrl(FURL));
        } catch (...) {
        }
        // The visited colour is set after the opener, even when the opener threw. It appears only
        // after the pointer leaves, because the text stays red until then.
        FNormalColour = kLinkFuchsia;
    }
    QWidget::mousePressEvent(event);
}
