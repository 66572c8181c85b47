#pragma once
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;

// The print-date question asked before a report is shown. Its answers are
// G().DateDlgOK (closed with ＯＫ) and G().PrintDateFlag (print the date).
class F_日付選択 : public QDialog {
public:
    explicit F_日付選択(QWidget *parent = nullptr);

    // Shows the question modally; true when it was answered with ＯＫ.
    static bool ask(QWidget *parent);

    QGroupBox *Frame3;
    QCheckBox *ChkDate;
    QPushButton *OKButton, *CancelButton;
};

// The ＯＫ and ｷｬﾝｾﾙ row of the print dialogs, ＯＫ the default.
QHBoxLayout *printDialogButtons(QDialog *dlg, QPushButton *&ok, QPushButton *&cancel);
