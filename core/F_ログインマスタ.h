#pragma once
#include <QDialog>

class Spread;
class QPushButton;

// The user list: add, delete, change password and rights.
class F_ログインマスタ : public QDialog {
public:
    explicit F_ログインマスタ(QWidget *parent = nullptr);
    void Set_UserName();

    Spread *Mst_spread;
    QPushButton *CmdAdd, *CmdDel, *CmdEdit, *CmdEnd;

    void addClicked();
    void delClicked();
    void editClicked();

protected:

private:
    bool canManage();
};
