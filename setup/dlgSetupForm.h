#pragma once
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

// The setup program's one window: pick the install root, OK installs the
// correction found in the source folder, 終了 quits. The window closes
// after an install, finished or failed.
class dlgSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit dlgSetupForm(const QString &sourceFolder, QWidget *parent = nullptr);

    QLabel *Label1, *lblmsg;
    QComboBox *Drv;
    QPushButton *ComOK, *ComCan;

private:
    void Set_DriveList();
    void Find_SetupDrive();
    void ok();

    QString m_source;
};
