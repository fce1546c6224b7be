#pragma once

#include <QToolButton>

class QPaintEvent;

// A flat toolbar button: its frame shows only while the pointer is over it (or while it is
// pressed), and its picture with its caption to the right sits in the middle of the button,
// the two kSpacing pixels apart. Disabled, it shows the icon's disabled picture.
class TSpeedButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr int kSpacing = 4;

    explicit TSpeedButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
