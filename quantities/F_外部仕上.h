#pragma once
#include <QDialog>

class QPushButton;
class SheetEditMenu;
class Spread;

// The finishing parts of one room of the take-off (the room named by
// Cur_HeyaMeisyo), view only: code, name and quantity.
class F_外部仕上 : public QDialog {
public:
    explicit F_外部仕上(QWidget *parent = nullptr);

    void Set_ss();

    Spread *ss1;
    QPushButton *Command1;
    SheetEditMenu *editMenu;
};
