#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;
class Spread;
class TextBox;

// The RC quantities of one row of the structure summary (a floor class or
// a floor, chosen by Bui_Mode / Bui_Row / Bui_KaiCode / Bui_KaiName) broken
// down by the twelve RC parts. Only reads; closed with 閉じる or 戻る.
class F_部位別 : public QDialog {
public:
    explicit F_部位別(const QString &kojiNo, QWidget *parent = nullptr);

    bool loadedOk() const { return m_loadedOk; }

    TextBox *T_001;
    QLineEdit *Text_KAIKUBUN;
    Spread *Spread_A3;
    QPushButton *Command1;

private:
    bool m_loadedOk = true;
};
