#pragma once
#include "core/SheetEditMenu.h"
#include <QDialog>
#include <vector>

class QTabWidget;
class Spread;

// The edit items of the finishing windows: the seven commands with
// full-width brackets; `lowerNames` names them mnu_edit_* instead of the
// reference's mnu_Edit_*.
std::vector<EditMenuDef::Item> fullWidthEditItems(bool lowerNames);

// The finishing take-off behind the finishing sheet, view only: external
// rooms, internal rooms with their part quantities and ratios, fittings.
class F_仕上データ : public QDialog {
public:
    explicit F_仕上データ(QWidget *parent = nullptr);

    void Set_ss();
    bool loadedOk() const { return m_loadedOk; }
    // The external finishing of the room on row `row` of ss1.
    void openRoom(int row);

    QTabWidget *Tab_仕上データ;
    Spread *ss1, *ss2, *ss3;
    SheetEditMenu *editMenu;

private:
    // Runs an edit command on ss2, then on ss3.
    void onBoth(const std::function<void()> &command);
    Spread *m_current = nullptr;
    int m_dropRows = 0;
    bool m_loadedOk = true;
};
