/*
 * Edits one user: name, password and two rights. The mode fixed at construction decides which
 * inputs are open and, through EditFlg, whether OK adds a new user or updates an existing one. For
 * an update the caller is expected to pass the user through setUser before showing the dialog,
 * since onOK reads everything back from the widgets. The dialog is accepted only after the
 * database call succeeds; a failed check or a database error leaves it open with its input.
 */
#include "core/F_パスワード設定.h"
#include "core/AppState.h"
#include "core/M_ユーザー.h"
#include "platform/InputBoxes.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/WindowFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

F_パスワード設定::F_パスワード設定(Mode mode, QWidget *parent) : QDialog(parent), m_mode(mode) {
    setObjectName(QStringLiteral("F_パスワード設定"));
    setWindowTitle(QStringLiteral("ﾊﾟｽﾜｰﾄﾞ設定"));
    setWindowFrame(this, {});
    setModal(true);
    auto *grid = new QGridLayout(this);
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromUtf8(name));
        return l;
    };
    // The inputs stay public members, so a caller can read the name after the dialog is accepted,
    // as the login does.
    imtUser = new QLineEdit(this);
    imtUser->setObjectName(QStringLiteral("imtUser"));
    imtUser->setMaxLength(20);
    imtPwdOld = new QLineEdit(this);
    imtPwdOld->setObjectName(QStringLiteral("imtPwdOld"));
    maskAsPassword(imtPwdOld);
    imtPwdOld->setMaxLength(10);
    imtPwd1 = new QLineEdit(this);
    imtPwd1->setObjectName(QStringLiteral("imtPwd1"));
    maskAsPassword(imtPwd1);
    imtPwd1->setMaxLength(10);
    imtPwd2 = new QLineEdit(this);
    imtPwd2->setObjectName(QStringLiteral("imtPwd2"));
    maskAsPassword(imtPwd2);
    imtPwd2->setMaxLength(10);
    ChkKengen1 = new QCheckBox(QStringLiteral("権限１ ※物件管理実行の権限"), this);
    ChkKengen1->setObjectName(QStringLiteral("ChkKengen1"));
    ChkKengen2 = new QCheckBox(QStringLiteral("権限２ ※ﾏｽﾀｰ管理実行の権限"), this);
    ChkKengen2->setObjectName(QStringLiteral("ChkKengen2"));
    CmdOK = new QPushButton(QStringLiteral("OK"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setDefault(true);
    CmdCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));

    int row = 0;
    grid->addWidget(label("Label1", QStringLiteral("LOGIN名")), row, 0);
    grid->addWidget(imtUser, row++, 1);
    QLabel *oldLabel = label("LabelOld", QStringLiteral("現在のﾊﾟｽﾜｰﾄﾞ"));
    grid->addWidget(oldLabel, row, 0);
    grid->addWidget(imtPwdOld, row++, 1);
    grid->addWidget(label("Label2", QStringLiteral("ﾊﾟｽﾜｰﾄﾞ")), row, 0);
    grid->addWidget(imtPwd1, row++, 1);
    auto *l34 = new QHBoxLayout;
    l34->addWidget(label("Label3", QStringLiteral("ﾊﾟｽﾜｰﾄﾞ")));
    l34->addWidget(label("Label4", QStringLiteral("（再入力）")));
    grid->addLayout(l34, row, 0);
    grid->addWidget(imtPwd2, row++, 1);
    grid->addWidget(label("Label5", QStringLiteral("権限")), row, 0);
    grid->addWidget(ChkKengen1, row++, 1);
    grid->addWidget(ChkKengen2, row++, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdOK);
    buttons->addWidget(CmdCancel);
    grid->addLayout(buttons, row, 0, 1, 2);

    const bool own = mode == Mode::OwnPassword;
    oldLabel->setVisible(own);
    imtPwdOld->setVisible(own);
    // A disabled box still reports its tick, and onOK writes that value. In OwnPassword mode the
    // boxes must therefore be filled by setUser, or the update would be given both rights as
    // unticked.
    if (mode == Mode::FirstUser || own) {
        // the first user gets both rights; a user changing their own password changes no right
        ChkKengen1->setEnabled(false);
        ChkKengen2->setEnabled(false);
    }
    if (mode == Mode::Add || mode == Mode::FirstUser) {
        ChkKengen1->setChecked(true);
        ChkKengen2->setChecked(true);
        // 0 makes onOK add a user, -1 makes it update one.
        EditFlg = 0;
    } else {
        EditFlg = -1;
    }
    connect(CmdOK, &QPushButton::clicked, this, &F_パスワード設定::onOK);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The name is locked because the update finds its user by it; a changed name would address another
// user. The ticks set here replace those of the constructor.
void F_パスワード設定::setUser(const QString &name, bool bukken, bool master) {
    imtUser->setText(name);
    imtUser->setReadOnly(true);
    imtUser->setFocusPolicy(Qt::NoFocus);
    imtUser->setStyleSheet(QStringLiteral("background: palette(button);"));
    ChkKengen1->setChecked(bukken);
    ChkKengen2->setChecked(master);
}

bool F_パスワード設定::Chk_User(const QString &name) {
    if (name.trimmed().isEmpty()) {
        MsgBox::show(QStringLiteral("LOGINが正しく入力されていません。"), MsgBox::Icon::Critical);
        imtUser->setFocus();
        imtUser->selectAll();
        return false;
    }
    // names are stored trimmed: " A" would collide with "A" on insert
    if (userExists(imtUser->text()) || userExists(name.trimmed())) {
        MsgBox::show(QStringLiteral("LOGINが重複しています。"), MsgBox::Icon::Critical);
        imtUser->setFocus();
        imtUser->selectAll();
        return false;
    }
    return true;
}

// Compares the two entries exactly, case and spaces included. Two empty entries are equal and
// pass.
bool F_パスワード設定::ChkPwd1to2() {
    if (imtPwd1->text() == imtPwd2->text())
        return true;
    MsgBox::show(QStringLiteral("パスワードが正しくありません。再度入力してください。"), MsgBox::Icon::Critical);
    imtPwd1->setFocus();
    imtPwd1->selectAll();
    return false;
}

// Checks run before anything is written, and the first one to fail ends the attempt with the
// dialog still open.
void F_パスワード設定::onOK() {
    const QString name = imtUser->text().trimmed();
    if (name.isEmpty()) {
        MsgBox::show(QStringLiteral("LOGIN名を入力してください。"), MsgBox::Icon::Information);
        return;
    }
    const bool bukken = ChkKengen1->isChecked(), master = ChkKengen2->isChecked();
    try {
        if (EditFlg != 0) {
            if (!ChkPwd1to2())
                return;
            // Only a user changing their own password must prove the old one; the other update
            // mode skips this.
            if (m_mode == Mode::OwnPassword && !checkPassword(name, imtPwdOld->text())) {
                MsgBox::show(QStringLiteral("現在のﾊﾟｽﾜｰﾄﾞが異なります。"), MsgBox::Icon::Critical);
                imtPwdOld->setFocus();
                imtPwdOld->selectAll();
                return;
            }
            // Keeps at least one user able to manage the masters. If this user is the only holder,
            // the count is 1 and unticking is refused; with two holders it passes. A user who
            // never held the right is not stopped.
            if (!master && holdsRight(name, 1) && masterHolderCount() <= 1) {
                MsgBox::show(QStringLiteral("ﾏｽﾀｰ管理の権限を持つﾕｰｻﾞｰが他にいないため、権限を外せません。"),
                             MsgBox::Icon::Critical);
                return;
            }
            updateUser(name, imtPwd1->text(), bukken, master);
        } else {
            if (!Chk_User(name) || !ChkPwd1to2())
                return;
            // For the first user both rights are passed as true, since the boxes were ticked and
            // locked in the constructor.
            addUser(name, imtPwd1->text(), bukken, master);
        }
    } catch (const QrtError &e) {
        MsgBox::error(e, false);
        return;
    }
    MsgBox::show(QStringLiteral("登録しました。"), MsgBox::Icon::Information);
    accept();
}
