/*
 * Lets a user pick a login, or the first entry for everybody, and clears the locks that login
 * holds. Display fills the list, keeps the requester and runs the window modally; onOK then checks
 * the requester's right, asks for confirmation and clears. m_requester ties the two together, so
 * the window has to be opened through Display. A failure or refusal leaves the window open for
 * another choice; only a completed clear accepts it.
 */
#include "core/F_排他情報クリア.h"
#include "core/M_ユーザー.h"
#include "core/M_排他処理.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/WindowFrame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

F_排他情報クリア::F_排他情報クリア(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_排他情報クリア"));
    setWindowTitle(QStringLiteral("排他情報ｸﾘｱ"));
    setWindowFrame(this, {});
    setModal(true);
    auto *grid = new QGridLayout(this);
    auto *l1 = new QLabel(QStringLiteral("排他情報をｸﾘｱするﾛｸﾞｲﾝを選択して下さい。"), this);
    l1->setObjectName(QStringLiteral("Label1"));
    auto *l2 = new QLabel(QStringLiteral("ﾛｸﾞｲﾝ"), this);
    l2->setObjectName(QStringLiteral("Label2"));
    cmbLogin = new QComboBox(this);
    cmbLogin->setObjectName(QStringLiteral("cmbLogin"));
    cmdOK = new QPushButton(QStringLiteral("O  K"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    Command1 = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    grid->addWidget(l1, 0, 0, 1, 3);
    grid->addWidget(l2, 1, 0);
    grid->addWidget(cmbLogin, 1, 1, 1, 2);
    grid->addWidget(cmdOK, 2, 1);
    grid->addWidget(Command1, 2, 2);
    connect(cmdOK, &QPushButton::clicked, this, &F_排他情報クリア::onOK);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
}

void F_排他情報クリア::Display(int, const QString &login, const QString &requester) {
    m_requester = requester;
    cmbLogin->clear();
    cmbLogin->addItem(QStringLiteral("全ての排他情報"));
    // Entry 0 means everybody, so a login that is not in the list falls back to it. With `login`
    // the second user read, the box holds three entries when it matches, and sel becomes 2.
    int sel = 0;
    try {
        const QStringList names = userNames();
        for (const QString &n : names) {
            cmbLogin->addItem(n);
            if (n == login)
                sel = cmbLogin->count() - 1;
        }
    } catch (const QrtError &e) {
        // When the user names can't be read the window still opens, with the entry for everybody
        // selected.
        MsgBox::error(e, false);
    }
    cmbLogin->setCurrentIndex(sel);
    Modal::exec(*this);
}

void F_排他情報クリア::onOK() {
    const int i = cmbLogin->currentIndex();
    if (i < 0) {
        MsgBox::show(QStringLiteral("ﾛｸﾞｲﾝを選択して下さい。"), MsgBox::Icon::Critical);
        return;
    }
    const QString user = cmbLogin->currentText();
    // Entry 0 always counts as other people's locks. Clearing one's own skips the right check
    // below, so it needs no right and no lookup.
    const bool others = i == 0 || user != m_requester;
    try {
        if (others && !holdsRight(m_requester, 1)) {
            MsgBox::show(QStringLiteral("他のﾕｰｻﾞｰの排他情報のｸﾘｱはﾏｽﾀｰ管理の権限が必要です。"), MsgBox::Icon::Critical);
            return;
        }
    } catch (const QrtError &e) {
        // If the right can't be determined nothing is cleared: the error ends the attempt just as
        // a missing right does.
        MsgBox::error(e, false);
        return;
    }
    const QString question = i == 0 ? QStringLiteral("システム全体の排他情報をｸﾘｱします。よろしいですか？")
                                    : QStringLiteral("ﾛｸﾞｲﾝ [") + user + QStringLiteral("] の排他情報をｸﾘｱします。よろしいですか？");
    if (MsgBox::show(question, MsgBox::Icon::Question, MsgBox::Buttons::YesNo) != MsgBox::Yes)
        return;
    if (i == 0) {
        try {
            clearAllLocks();
        } catch (const QrtError &e) {
            MsgBox::error(e, false);
            return;
        }
        MsgBox::show(QStringLiteral("全てのユーザーの排他情報をクリアしました。"));
    } else {
        try {
            clearUserLocks(user);
        } catch (const QrtError &) {
            // Here the exception's own text is replaced by advice to repeat the clear with the
            // entry for everybody; the window stays open so that this can be done at once.
            MsgBox::show(QStringLiteral("｢") + user + QStringLiteral("｣の排他情報ｸﾘｱに失敗しました。\r") +
                             QStringLiteral("｢ﾛｸﾞｲﾝ｣を｢全ての排他情報｣に変更し｢排他情報ｸﾘｱ｣を実行して下さい。"),
                         MsgBox::Icon::Critical);
            return;
        }
        MsgBox::show(QStringLiteral("ユーザー名： ｢") + user + QStringLiteral("」の排他情報をクリアしました。"));
    }
    accept();
}
