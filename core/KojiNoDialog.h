#pragma once
#include <QDialog>

class F_物件一覧;
class QLabel;
class QPushButton;
class TextBox;

// The shape shared by the copy and renumber dialogs: a new construction
// number (letters and digits, at most 12), the source number filled in by
// the opener, the command button `Close` and ｷｬﾝｾﾙ `Insert`. Unloading the
// dialog releases the user's exclusive locks.
class KojiNoDialog : public QDialog {
public:
    QLabel *Label1, *Label2, *Label3;
    TextBox *imText1, *imText2;
    QPushButton *Close, *Insert;

    // Empties the new number, takes the source from the main list's active
    // row, shows the dialog modally and refreshes the list after the command.
    void showFor(F_物件一覧 &main);

protected:
    KojiNoDialog(QWidget *parent, const QString &objectName, const QString &caption, const QString &prompt,
                 const QString &sourceCaption, const QString &command);
    // The command on source and target; throws QrtError when it fails.
    virtual void run(const QString &source, const QString &target) = 0;
    void done(int r) override;

private:
    void commandClicked();
};
