#pragma once
#include "import/ImportFrame.h"

#include "core/FormParts.h"
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class TextBox;

// The target project of an import: its number and name, and for a number
// in use which parts of that project may be overwritten.
// The number and name entry is the dialog's own (its controls by their names).
class F_QRT取込 : public QDialog, public NoNameEntry {
public:
    enum Result { Cancelled = 1, Accepted = 2, Failed = 3 };   // Failed: the check could not run (shown)

    // Shows the dialog modally with the default name, the number of the
    // main list's active row and the questions of the kind; on Accepted
    // `out` holds the answers (also New_KojiNO / New_KojiMeisyo).
    static Result ask(Import::Kind kind, const QString &defaultName, Import::Target &out, QWidget *parent = nullptr);

    explicit F_QRT取込(QWidget *parent = nullptr);

    QString QRT_SystemStr;
    Import::Kind kind = Import::Kind::RC;
    Import::Target answers;
    Result result = Cancelled;


    void okClicked();
    // The entry check; false keeps the dialog open (or it has closed after an error).
    bool Check_Input();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    // a line around it: it has no frame of the window system's
    void paintEvent(QPaintEvent *e) override;
};
