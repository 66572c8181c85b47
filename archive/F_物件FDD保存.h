#pragma once
#include "archive/FddSaveDialog.h"

class MainList;

// Saves the current project to disks: its rows of the twelve project tables
// as the project text, packed and split into parts named after the project.
class F_物件FDD保存 : public FddSaveDialog {
public:
    explicit F_物件FDD保存(QWidget *parent = nullptr);

    QLabel *Label1, *Label2, *Label3, *Label4, *Label7, *Label8;
    QPushButton *Hozon, *Cancel;

    // Reads the project name of the list's active row and the disks; Label7
    // reads "1" when the dialog may be shown, "2" after a drive message.
    void load(MainList &main);
    // The base name of the parts (the project name made safe for a file name).
    QString baseName() const { return m_base; }

    // 物件管理 › FDD保存 on the list's active row.
    static void open(MainList &main);

private:
    void save();
    QString m_base;
};
