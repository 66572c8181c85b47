#pragma once
#include "records/M_階構成.h"
#include <QDialog>
#include <vector>

class F_工事概要;
class QPushButton;
class SheetEditMenu;
class Spread;

// The floor table of the project shown in the overview sheet: one row per
// floor generated from the floor counts, with storey height, floor area
// and comment; 床面積更新 adds the areas up into the overview's boxes.
class F_階構成 : public QDialog {
public:
    explicit F_階構成(F_工事概要 *overview, QWidget *parent = nullptr);

    Spread *Spread_KAIKOSEI;
    QPushButton *Command1, *Command5;
    SheetEditMenu *editMenu;

    bool loadedOk() const { return m_loadedOk; }
    void Kai_Load();
    // Writes the floors; false (the error shown) leaves the stored rows as they were.
    bool Kai_Save();
    void Set_KaiMenseki();
    // 閉じる and 戻る: save, then close.
    void closeClicked();

    std::vector<KaiRow> sheetRows(int lastRow) const;

private:
    void enterWalk(bool shift);
    QString kojiNo() const;
    F_工事概要 *m_overview;
    bool m_loadedOk = true;
};
