#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class F_物件一覧;

// The first window: server, user, password.
class F_Login : public QDialog {
    Q_OBJECT
public:
    explicit F_Login(QWidget *parent = nullptr);

    QComboBox *T_Server_Name, *T_Login_Name;
    QLineEdit *T_Login_PWD;
    QPushButton *CMD_Click_OK, *CMD_Click_Cancel, *cmdExclusive, *cmdFirstUser;

    // Leaving the server box: connect and fill the user list. False when
    // the connection failed.
    bool serverLeave();
    void okClicked();
    void cancelClicked();
    void exclusiveClicked();
    void firstUserClicked();
    void askSaPassword();

    F_物件一覧 *mainWindow() const { return m_main; }
    // What OK does once the password is proved: the connections of the
    // login close, the main window opens on its own and shows the list.
    static F_物件一覧 *openMainWindow(const QString &user);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void reject() override;

private:
    // Opens the connections and fills the user list; throws QrtError.
    void connectTo(const QString &server);
    QString m_connectedServer;
    bool m_connected = false;
    F_物件一覧 *m_main = nullptr;
};
