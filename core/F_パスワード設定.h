/*
 * One dialog class serves four cases, chosen by the Mode given to the constructor; for Edit and
 * OwnPassword F_ログインマスタ also fills in the existing user with setUser before showing it.
 */
#pragma once
#include <QDialog>

class QLineEdit;
class QCheckBox;
class QPushButton;
class QLabel;

// Adds a user or changes one (password and rights).
class F_パスワード設定 : public QDialog {
public:
    enum class Mode { Add, Edit, FirstUser, OwnPassword };
    explicit F_パスワード設定(Mode mode, QWidget *parent = nullptr);

    long EditFlg = 0;   // -1 change, 0 add
    void setUser(const QString &name, bool bukken, bool master);

    bool Chk_User(const QString &name);
    bool ChkPwd1to2();

    QLineEdit *imtUser, *imtPwd1, *imtPwd2, *imtPwdOld;
    QCheckBox *ChkKengen1, *ChkKengen2;
    QPushButton *CmdOK, *CmdCancel;

private:
    void onOK();
    Mode m_mode;
};
