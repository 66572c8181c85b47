#pragma once
#include <QDialog>

struct EditMenuDef;
class QLineEdit;
class QMenuBar;
class QPushButton;
class SheetEditMenu;
class Spread;

// What the two master sheet windows share: the title box, the sheet
// `Mst_spread`, ｾｯﾄ (`CMD_Kousin`) and 戻る (`CMD_Return`, menu `Back`), the
// edit menu of the masters. Lock 11 is held around them by the command runner.
class MasterSheetWindow : public QDialog {
public:
    QLineEdit *t_title;
    Spread *Mst_spread;
    QPushButton *CMD_Kousin, *CMD_Return;
    SheetEditMenu *editMenu = nullptr;

    // Saves the sheet; shows the error and returns false when it fails.
    virtual bool save() = 0;

protected:
    // False until the table was read: a window that could not read its table
    // must not write the empty sheet back over it.
    bool m_loaded = false;
    explicit MasterSheetWindow(QWidget *parent, const QString &objectName);
    // The masters' edit menu (切り取り, コピー, 貼り付け, クリア, 行削除, 行挿入)
    // on Mst_spread, with the window's own additions to the definition.
    void buildEditMenu(EditMenuDef menuDef);

private:
    QMenuBar *m_bar;
};
