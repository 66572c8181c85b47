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

private:
    void save();
};
