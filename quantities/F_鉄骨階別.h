#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;
class Spread;
class TextBox;

// The steel quantities of a project by the floors of its floor table, with
// the ratios and shares of the steel-by-part sheet. Only reads; closed with
// 閉じる or 戻る.
class F_鉄骨階別 : public QDialog {
public:
    explicit F_鉄骨階別(const QString &kojiNo, QWidget *parent = nullptr);

    bool loadedOk() const { return m_loadedOk; }

    TextBox *T_001;
    QLineEdit *Text_KAI;
    Spread *Spread_TE_KAI;
    QPushButton *Command1;

private:
    bool m_loadedOk = true;
};
