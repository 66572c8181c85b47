#pragma once
#include "archive/FddSaveDialog.h"

#include <array>

class MainList;
class QCheckBox;
class QLineEdit;

// Saves the chosen masters to disks: their rows as the master text, packed
// and split into parts named after the name box.
class F_マスタFDD保存 : public FddSaveDialog {
public:
    explicit F_マスタFDD保存(QWidget *parent = nullptr);

    std::array<QCheckBox *, 15> Check1{};
    QPushButton *Command1, *Command2, *Command3, *Command4;
    QLineEdit *Text1;
    QLabel *Label2_0, *Label2_1;

    // ﾏｽﾀ-管理 › FDD保存.
    static void open(MainList &main);

    // Saves the take-off server's RC master databases ticked among the
    // first nine boxes ("R30_" + caption) to the chosen disk under the
    // name in Text1. Nothing calls it.
    void RC_MstDB_Save(const QString &serverFolder);

private:
    void save();
};
