#pragma once
#include <QDialog>

class QComboBox;
class QPushButton;

// Clears the locks of one user, or of everybody.
class F_排他情報クリア : public QDialog {
public:
    explicit F_排他情報クリア(QWidget *parent = nullptr);
    // Shows the window modally with `login` preselected. `requester` is the
    // user who asks (proved by password in the login window, or logged in):
    // clearing anybody else's locks needs the ﾏｽﾀｰ管理 right.
    void Display(int kind, const QString &login, const QString &requester);

    QComboBox *cmbLogin;
    QPushButton *cmdOK, *Command1;

private:
    void onOK();
    QString m_requester;
};
