/*
 * Lists the users with their two rights and lets them be added, changed or deleted. The sheet is
 * only a view: each handler makes its change through the password dialog or deleteUser, and
 * Set_UserName then reads the whole list again. Whether the logged-in user may act is looked up
 * with holdsRight at each click, not taken from the marks in the sheet. A user without the master
 * right can do no more here than change their own password.
 */
#include "core/F_ログインマスタ.h"
#include "core/Commands.h"
#include "core/AppState.h"
#include "core/F_パスワード設定.h"
#include "core/M_ユーザー.h"
#include "core/M_排他処理.h"
#include "core/SheetKeys.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "platform/WindowFrame.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const std::vector<Spread::ColumnDef> &userLayout() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Spread::ColumnDef> cols = {
        {QStringLiteral("ＬＯＧＩＮ名"), 20, {}, true, false},
        {QStringLiteral("物件権限"), 12, {Spread::Kind::Text, 0, 0, 0, 0, false, {}, Qt::AlignCenter}, true, false},
        {QStringLiteral("マスター権限"), 12, {Spread::Kind::Text, 0, 0, 0, 0, false, {}, Qt::AlignCenter}, true, false},
    };
    return cols;
}
}  // namespace

F_ログインマスタ::F_ログインマスタ(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_ログインマスタ"));
    setWindowTitle(QStringLiteral("ﾛｸﾞｲﾝﾕｰｻﾞｰ設定"));
    setWindowFrame(this, {});
    setModal(true);
    resize(560, 480);
    auto *v = new QVBoxLayout(this);
    Mst_spread = new Spread(this);
    Mst_spread->setObjectName(QStringLiteral("Mst_spread"));
    // The sheet starts with 500 rows; Set_UserName adds more when there are more users.
    Mst_spread->setSheetLayout(userLayout(), 500);
    v->addWidget(Mst_spread);
    auto *h = new QHBoxLayout;
    auto button = [this, h](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromUtf8(name));
        // Push buttons in a QDialog are auto-default, so Enter could press one of them. Turning
        // that off leaves Enter to the walk through the sheet installed below.
        b->setAutoDefault(false);
        h->addWidget(b);
        return b;
    };
    CmdAdd = button("CmdAdd", QStringLiteral("LOGIN追加"));
    CmdDel = button("CmdDel", QStringLiteral("LOGIN削除"));
    CmdEdit = button("CmdEdit", QStringLiteral("ﾊﾟｽﾜｰﾄﾞ変更"));
    // The lambda appends each button in the order of the calls, so the stretch has to be added
    // here to push 終了 to the right edge.
    h->addStretch();
    CmdEnd = button("CmdEnd", QStringLiteral("終了"));
    v->addLayout(h);
    connect(CmdAdd, &QPushButton::clicked, this, &F_ログインマスタ::addClicked);
    connect(CmdDel, &QPushButton::clicked, this, &F_ログインマスタ::delClicked);
    connect(CmdEdit, &QPushButton::clicked, this, &F_ログインマスタ::editClicked);
    connect(CmdEnd, &QPushButton::clicked, this, &QDialog::accept);
    installEnterWalk(Mst_spread, EnterWalk::Rows);
    Set_UserName();
    Mst_spread->setActiveCell(1, 1);
}

void F_ログインマスタ::Set_UserName() {
    Mst_spread->setRedraw(false);
    // Cleared before the read: a shorter list leaves no old names at its end, and a failed read
    // shows no outdated ones.
    Mst_spread->clearAll();
    try {
        const std::vector<UserRow> rows = userRows();
        // The sheet only grows here: after a list of 520 users it keeps 520 rows even when later
        // lists are shorter.
        if (int(rows.size()) > Mst_spread->maxRows())
            Mst_spread->setMaxRows(int(rows.size()));
        int r = 1;
        for (const UserRow &u : rows) {
            // A right is shown as ○ or as a blank cell, and editClicked turns it back into true or
            // false by testing for blank.
            Mst_spread->setRowTexts(r++, 1,
                                    {u.name, u.bukken ? QStringLiteral("○") : QString(), u.master ? QStringLiteral("○") : QString()});
        }
    } catch (const QrtError &e) {
        MsgBox::error(e, false);
    }
    // Stands after the catch so that drawing resumes when the read has failed as well.
    Mst_spread->setRedraw(true);
}

// Right 1 is the master right. An error from holdsRight is not caught here but passes to the
// caller, which is why both callers make this call inside their try block.
bool F_ログインマスタ::canManage() {
    if (holdsRight(G().LoginUser, 1))
        return true;
    MsgBox::show(QStringLiteral("ﾏｽﾀｰ管理の権限がありません"));
    return false;
}

void F_ログインマスタ::addClicked() {
    try {
        if (!canManage())
            return;
    } catch (const QrtError &e) {
        MsgBox::error(e, false);
        // A right that cannot be looked up counts as missing, so the dialog does not open.
        return;
    }
    F_パスワード設定 dlg(F_パスワード設定::Mode::Add, this);
    if (Modal::exec(dlg) == QDialog::Accepted)
        Set_UserName();
}

void F_ログインマスタ::editClicked() {
    // The row is kept for the whole method, because the rights passed to setUser must come from
    // the same row as the name.
    const int row = Mst_spread->activeRow();
    const QString name = Mst_spread->text(1, row).trimmed();
    if (name.isEmpty()) {
        MsgBox::show(QStringLiteral("選択したユーザーが正しくありません。"), MsgBox::Icon::Critical);
        return;
    }
    F_パスワード設定::Mode mode = F_パスワード設定::Mode::Edit;
    try {
        if (!holdsRight(G().LoginUser, 1)) {
            // without the master right a user may change only their own password
            if (name != G().LoginUser.trimmed()) {
                MsgBox::show(QStringLiteral("ﾏｽﾀｰ管理の権限がありません"));
                return;
            }
            // The user is changing their own entry, and the mode tells the dialog that it was
            // opened without the master right.
            mode = F_パスワード設定::Mode::OwnPassword;
        }
    } catch (const QrtError &e) {
        MsgBox::error(e, false);
        return;
    }
    F_パスワード設定 dlg(mode, this);
    dlg.setUser(name, !Mst_spread->text(2, row).trimmed().isEmpty(), !Mst_spread->text(3, row).trimmed().isEmpty());
    if (Modal::exec(dlg) == QDialog::Accepted)
        Set_UserName();
}

void F_ログインマスタ::delClicked() {
    const QString name = Mst_spread->text(1, Mst_spread->activeRow()).trimmed();
    if (name.isEmpty()) {
        MsgBox::show(QStringLiteral("選択したユーザーが正しくありません。"), MsgBox::Icon::Critical);
        return;
    }
    // Tested before any database access, and it holds for users with the master right too.
    if (name == G().LoginUser.trimmed()) {
        MsgBox::show(QStringLiteral("現在 「") + name + QStringLiteral("」 でログインしているため削除できません。"),
                     MsgBox::Icon::Critical);
        return;
    }
    try {
        if (!canManage())
            return;
        // Without this test the last user able to manage others could be deleted. With two holders
        // the count is 2 and the deletion goes on; with one it stops. For a user without the right
        // the count is not even read.
        if (holdsRight(name, 1) && masterHolderCount() <= 1) {
            MsgBox::show(QStringLiteral("ﾏｽﾀｰ管理の権限を持つﾕｰｻﾞｰが他にいないため削除できません。"), MsgBox::Icon::Critical);
            return;
        }
        if (MsgBox::show(QStringLiteral("ユーザー名： ｢") + name + QStringLiteral("」を削除してよろしいですか？"),
                         MsgBox::Icon::Question, MsgBox::Buttons::YesNo) != MsgBox::Yes)
            return;
        deleteUser(name);
    } catch (const QrtError &e) {
        MsgBox::error(e, false);
        return;
    }
    // Reached only after a deletion, as all refusals and errors have returned before.
    Set_UserName();
}

namespace {
// ﾛｸﾞｲﾝﾕｰｻﾞｰ設定: nobody else may work meanwhile
const bool registered = Commands::add({{"Login_user"}, Right::None, Haita::External, [](MainList &l) {
    // The command itself asks for no right, because a user without one may still change their own
    // password; the handlers check for each action.
    F_ログインマスタ dlg(l.window());
    Modal::exec(dlg);
}});
}  // namespace

