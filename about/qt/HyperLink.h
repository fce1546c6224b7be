#pragma once

#include <functional>

#include <QColor>
#include <QFont>
#include <QString>
#include <QUrl>
#include <QWidget>

#include "about/LinkState.h"

// A one-line hyperlink label drawn with Qt: it shows Caption, opens URL when the left button
// is pressed on it, and colours its caption as its state (TLinkState) says: red under the
// pointer, fuchsia once pressed. It always sizes itself to its caption when it paints, so a
// size given at design time lasts only until the first paint.
class TcwHyperLink : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)

public:
    // Opens a link's target; whether that worked is not looked at.
    using TOpener = std::function<void(const QUrl&)>;

    explicit TcwHyperLink(QWidget* parent = nullptr);

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    const QString& URL() const { return FURL; }
    void SetURL(const QString& url) { FURL = url; }
    // The background colour (the Color property); invalid means the palette's window colour.
    const QColor& Color() const { return FColor; }
    void SetColor(const QColor& colour);

    // The colour the caption is drawn in now, and the one it returns to when the pointer leaves.
    QColor TextColour() const;
    QColor NormalColour() const;

    // Replaces the way the target is opened; an empty opener restores DefaultOpener.
    void SetOpener(TOpener opener);
    // Hands the target to the desktop, quietly (OpenUrlQuietly).
    static void DefaultOpener(const QUrl& url);

    // The link font used unless the window sets another (LinkFont).
    static QFont DefaultFont();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString FCaption;
    QString FURL;
    QColor FColor;
    TLinkState FState;
    TOpener FOpener;
};
