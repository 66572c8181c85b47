#pragma once
#include <QDialog>

class MainList;
class QLabel;
class QPushButton;
class TextBox;

// The shape shared by the copy and renumber dialogs: a new construction
// number (letters and digits, at most 12), the source number filled in by
// the opener, the command button `Close` and ｷｬﾝｾﾙ `Insert`. The command
// runner holds and releases the exclusive lock around it.
class KojiNoDialog : public QDialog {
public:
    QLabel *Label1, *Label2, *Label3;
    TextBox *imText1, *imText2;
    QPushButton *Close, *Insert;

    // Empties the new number, takes the source from the main list's active
    // row, shows the dialog modally and after the command shows the changed
    // rows in the list.
    void showFor(MainList &main);

protected:
    KojiNoDialog(QWidget *parent, const QString &objectName, const QString &caption, const QString &prompt,
                 const QString &sourceCaption, const QString &command);
    // The command on source and target; throws QrtError when it fails.
    virtual void run(const QString &source, const QString &target) = 0;
    // Whether the command takes the source's number away (renumbering).
    virtual bool movesSource() const { return false; }

private:
    void commandClicked();
    QString m_target;   // the number the command wrote
};
