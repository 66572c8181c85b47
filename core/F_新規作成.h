#pragma once
#include "core/FormParts.h"
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class TextBox;

// New project: number and name; ＯＫ hands over to the overview sheet,
// shown modeless, which creates the project when it is first saved.
// The number and name entry is the dialog's own (its controls by their names).
class F_新規作成 : public QDialog, public NoNameEntry {
public:
    explicit F_新規作成(QWidget *parent = nullptr);

    // The main window's 新規作成: the dialog modally (while another visit
    // of the record sheets is up, that sheet is brought forward instead).
    static void run(QWidget *parent);

    void okClicked();


protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};
