#pragma once

#include <functional>

#include <QObject>

class QEvent;

// Calls a function, once, at the user's next key or mouse-button press in any of the
// program's windows: a sign that the user is at the program again.
class TUserInputWatch : public QObject {
    Q_OBJECT

public:
    explicit TUserInputWatch(QObject* parent = nullptr);
    ~TUserInputWatch() override;

    // Watches from now on; onInput must not throw. A watch already set is replaced.
    void Arm(std::function<void()> onInput);
    // Stops watching.
    void Disarm();
    bool Armed() const { return static_cast<bool>(FOnInput); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> FOnInput;
};
