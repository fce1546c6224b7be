#pragma once

#include <vector>

#include <QWidget>

class QLabel;
class QResizeEvent;
class QSizeGrip;

// A status bar of panels side by side with no gap between them: each panel begins where the
// one before it ends, and the last takes the rest of the bar. A panel is a sunken frame with
// one line of plain text. A size grip sits in the bar's right corner.
class TStatusBar : public QWidget {
    Q_OBJECT

public:
    explicit TStatusBar(QWidget* parent = nullptr);

    // Adds a panel width pixels wide, frame included, right of the others; the last one
    // added stretches to the end of the bar whatever its width.
    QLabel* AddPanel(int width);
    QLabel* Panel(int index) const { return FPanels.at(static_cast<std::size_t>(index)).Label; }
    int PanelCount() const { return static_cast<int>(FPanels.size()); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOutPanels();

    struct TPanel {
        QLabel* Label;
        int Width;
    };
    std::vector<TPanel> FPanels;
    QSizeGrip* FGrip;
};
