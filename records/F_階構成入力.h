#pragma once
#include <QWidget>
#include <functional>

class QPushButton;
class Spread;

// Floor make-up input of the two estimate templates: basement, above-ground
// and penthouse floor counts. 更新 holds them for the next template save and
// writes the 階構成 text into the header sheet of the template window that
// Gaisan_Kind names.
class F_階構成入力 : public QWidget {
public:
    // Shows the window (a new one, or the open one brought forward).
    static F_階構成入力 *open();
    static F_階構成入力 *current();
    // The header sheet of the template window of a Gaisan_Kind (1 rate,
    // 2 unit price), or nullptr while that window is not open. Each template
    // window registers its own.
    static void setTarget(int kind, std::function<Spread *()> headerSheet);

    ~F_階構成入力() override;

    Spread *Spread_KAI;
    QPushButton *Command1, *Command2;   // 閉じる, 更新

    void update();

private:
    F_階構成入力();
};
