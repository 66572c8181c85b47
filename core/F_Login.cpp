/*
 * Asks for server, user and password and opens the main window once they are proved. Leaving the
 * server box, pressing OK or clearing locks leads to connectTo, which opens the connections and
 * fills the user list; m_connected and m_connectedServer record which server that list belongs to,
 * so a changed name is connected again before use. OK then runs the login steps and hands over to
 * a main window that lives on its own. Every way of closing without a login passes through
 * cancelClicked, which ends the program if no main window was opened.
 */
#include "core/F_Login.h"
#include "core/AppState.h"
#include "core/F_パスワード設定.h"
#include "core/F_排他情報クリア.h"
#include "core/F_物件一覧.h"
#include "core/FormParts.h"
#include "core/M_A002.h"
#include "core/M_DB_Open.h"
#include "core/M_Login.h"
#include "core/M_ユーザー.h"
#include "platform/Db.h"
#include "platform/Modal.h"
#include "platform/InputBoxes.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Settings.h"
#include "platform/Placement.h"
#include "platform/WindowFrame.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>


F_Login::F_Login(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Login"));
    setWindowTitle(QStringLiteral("ﾛｸﾞｲﾝ"));
    // a fixed border and a close box, nothing to minimise or maximise
    setWindowFrame(this, {.border = WindowFrame::Fixed});
    QFont f = font();
    f.setPointSizeF(11.25);
    setFont(f);

    auto *grid = new QGridLayout(this);
    // fixed, and as large as what it shows (the first-user button comes and goes)
    grid->setSizeConstraint(QLayout::SetFixedSize);
    auto label = [this](int index, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QStringLiteral("lblLabels_%1").arg(index));
        return l;
    };
    grid->addWidget(label(3, QStringLiteral("ｻｰﾊﾞｰ 名、ﾕｰｻﾞｰ名を")), 0, 0, 1, 3);
    grid->addWidget(label(4, QStringLiteral("選択して下さい。")), 1, 0, 1, 3);

    T_Server_Name = new QComboBox(this);
    T_Server_Name->setObjectName(QStringLiteral("T_Server_Name"));
    T_Server_Name->setEditable(true);
    // A typed server name stays out of the list, so the entries okClicked collects are only those
    // the box was filled with.
    T_Server_Name->setInsertPolicy(QComboBox::NoInsert);
    T_Login_Name = new QComboBox(this);
    T_Login_Name->setObjectName(QStringLiteral("T_Login_Name"));
    T_Login_PWD = new QLineEdit(this);
    T_Login_PWD->setObjectName(QStringLiteral("T_Login_PWD"));
    maskAsPassword(T_Login_PWD);
    T_Login_PWD->setMaxLength(10);
    Set_FocusColor(T_Login_PWD, false);

    QLabel *ls = label(2, QStringLiteral("ｻｰﾊﾞｰ  (&S):"));
    ls->setBuddy(T_Server_Name);
    QLabel *lu = label(0, QStringLiteral("ﾕｰｻﾞｰ  (&U):"));
    lu->setBuddy(T_Login_Name);
    QLabel *lp = label(1, QStringLiteral("ﾊﾟｽﾜｰﾄﾞ(&P):"));
    lp->setBuddy(T_Login_PWD);
    grid->addWidget(ls, 2, 0);
    grid->addWidget(T_Server_Name, 2, 1, 1, 2);
    grid->addWidget(lu, 3, 0);
    grid->addWidget(T_Login_Name, 3, 1, 1, 2);
    grid->addWidget(lp, 4, 0);
    grid->addWidget(T_Login_PWD, 4, 1, 1, 2);

    QFont bf = font();
    bf.setPointSizeF(9.75);
    CMD_Click_OK = new QPushButton(QStringLiteral("OK"), this);
    CMD_Click_OK->setObjectName(QStringLiteral("CMD_Click_OK"));
    CMD_Click_OK->setDefault(true);
    CMD_Click_Cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    CMD_Click_Cancel->setObjectName(QStringLiteral("CMD_Click_Cancel"));
    cmdExclusive = new QPushButton(QStringLiteral("排他情報ｸﾘｱ"), this);
    cmdExclusive->setObjectName(QStringLiteral("cmdExclusive"));
    cmdFirstUser = new QPushButton(QStringLiteral("ﾕｰｻﾞｰ登録"), this);
    cmdFirstUser->setObjectName(QStringLiteral("cmdFirstUser"));
    cmdFirstUser->setToolTip(QStringLiteral("最初のﾕｰｻﾞｰを登録します"));
    cmdFirstUser->setVisible(false);
    for (QPushButton *b : {CMD_Click_OK, CMD_Click_Cancel, cmdExclusive, cmdFirstUser})
        b->setFont(bf);
    grid->addWidget(cmdFirstUser, 5, 0);
    grid->addWidget(CMD_Click_OK, 5, 1);
    grid->addWidget(CMD_Click_Cancel, 5, 2);
    grid->addWidget(cmdExclusive, 6, 2);

    connect(CMD_Click_OK, &QPushButton::clicked, this, &F_Login::okClicked);
    connect(CMD_Click_Cancel, &QPushButton::clicked, this, &F_Login::cancelClicked);
    connect(cmdExclusive, &QPushButton::clicked, this, &F_Login::exclusiveClicked);
    connect(cmdFirstUser, &QPushButton::clicked, this, &F_Login::firstUserClicked);
    // the combo box takes the focus itself; its line edit never sees it go
    T_Server_Name->installEventFilter(this);
    T_Login_PWD->installEventFilter(this);
    auto *sc = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), this);
    sc->setContext(Qt::WindowShortcut);
    connect(sc, &QShortcut::activated, this, &F_Login::askSaPassword);

    // start
    fillServerBox(T_Server_Name);
    adjustSize();
    centerOnScreen(this);
}

// Only watches: the event goes on to the base class, so the widgets still handle their own focus
// changes.
bool F_Login::eventFilter(QObject *o, QEvent *e) {
    if (o == T_Server_Name && e->type() == QEvent::FocusOut) {
        const auto *fe = static_cast<QFocusEvent *>(e);
        // the box's own drop-down list takes the focus without leaving the box
        const QWidget *to = QApplication::focusWidget();
        // The list sits in a popup window of its own, so windows are compared, not widgets. The
        // focus widget is null when the focus has left the program.
        const bool ownList = to && to->window() == T_Server_Name->view()->window();
        // 排他情報ｸﾘｱ checks the server itself and says so in its own words
        const bool ownCheck = to == cmdExclusive;
        // Switching to another window or opening a popup is no real leaving. Without this test,
        // each such switch would reconnect, and a message box shown over the login could set off
        // another attempt.
        if (fe->reason() != Qt::ActiveWindowFocusReason && fe->reason() != Qt::PopupFocusReason && !ownList &&
            !ownCheck)
            serverLeave();
    } else if (o == T_Login_PWD) {
        if (e->type() == QEvent::FocusIn)
            Set_FocusColor(T_Login_PWD, true);
        else if (e->type() == QEvent::FocusOut)
            Set_FocusColor(T_Login_PWD, false);
    }
    return QDialog::eventFilter(o, e);
}

// The flag falls first and rises last, so an exception at any step leaves the login marked as not
// connected and the next OK tries again.
void F_Login::connectTo(const QString &server) {
    m_connected = false;
    openConnections(server);
    const QStringList names = userNames();
    T_Login_Name->clear();
    T_Login_Name->addItems(names);
    const QString last = Get_LoginUser().trimmed();
    // indexOf gives -1 for a name no longer in the list, which selects nobody. With users A and B,
    // a last user B selects index 1 and a last user C leaves the box blank.
    T_Login_Name->setCurrentIndex(last.isEmpty() ? -1 : names.indexOf(last));
    G().ServerNameV = server;
    // Registration without a login is offered only while the server has no user at all.
    cmdFirstUser->setVisible(names.isEmpty());
    m_connected = true;
    m_connectedServer = server;
}

// Turns the exception of connectTo into a message and false, with the focus back in the server box
// for another try.
bool F_Login::serverLeave() {
    try {
        connectTo(T_Server_Name->currentText());
        return true;
    } catch (const QrtError &e) {
        // nothing to register a user in
        cmdFirstUser->setVisible(false);
        showConnectError(e);
        T_Server_Name->setFocus();
        return false;
    }
}

void F_Login::okClicked() {
    // a server typed and never left is validated first
    if (!m_connected || m_connectedServer != T_Server_Name->currentText()) {
        if (!serverLeave())
            return;
    }
    QStringList items;
    for (int i = 0; i < T_Server_Name->count(); ++i)
        items << T_Server_Name->itemText(i);
    const QString user = T_Login_Name->currentText();
    try {
        // Any outcome but Ok leaves the dialog open with its connections, so the user can correct
        // the input and press OK again.
        if (Login_Steps(T_Server_Name->currentText(), items, user, T_Login_PWD->text()) != LoginOutcome::Ok)
            return;
        // openMainWindow closes these connections. The flag falls before that, so if opening
        // fails, the next OK connects afresh instead of using closed ones.
        m_connected = false;
        // the logged-in user is the one who just proved the password
        m_main = openMainWindow(user);
    } catch (const QrtError &e) {
        // An error that showConnectError does not take is shown by its number.
        if (!showConnectError(e))
            MsgBox::show(QString::number(MsgBox::errorNumber(e.number())), MsgBox::Icon::Critical);
        T_Server_Name->setFocus();
        return;
    }
    T_Login_PWD->clear();
    accept();
}

// The window has no parent and deletes itself on closing, so the returned pointer holds only until
// then. The login's connections are closed before it is built.
F_物件一覧 *F_Login::openMainWindow(const QString &user) {
    closeConnections();
    auto *main = new F_物件一覧(user);
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    // Tested after the window is up, since the login's own connections were closed above; without
    // a master connection the floor table is not loaded here.
    if (G().DbMaster)
        Load_KaiKouseiTable();
    return main;
}

// Escape and the close box arrive here, so they close the connections just as the cancel button
// does.
void F_Login::reject() { cancelClicked(); }

void F_Login::cancelClicked() {
    try {
        // A failure while closing is swallowed, as it must not keep the user from leaving.
        closeConnections();
    } catch (...) {
    }
    // The base version is called by name; plain reject() would come back here without end.
    QDialog::reject();
    if (!m_main)
        QApplication::exit(0);
}

// Checks server, user and password in that order before opening the lock window, and puts the
// focus on the first input that fails.
void F_Login::exclusiveClicked() {
    const QString server = T_Server_Name->currentText();
    if (server.isEmpty()) {
        MsgBox::show(QStringLiteral("サーバーが指定されていません。"), MsgBox::Icon::Critical, MsgBox::Buttons::Ok,
                     QStringLiteral("確認"));
        T_Server_Name->setFocus();
        return;
    }
    // Override cursors stack, so both the error path and the normal path restore this one exactly
    // once, before any message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // A local server is not probed; for it, connectTo alone shows whether it can be used.
        if (!Db::isLocalServer(server))
            Db::probeServer(server, Get_SaPwd());
        // a server typed and not left: its connections and its users
        if (!m_connected || m_connectedServer != server)
            connectTo(server);
    } catch (const QrtError &e) {
        QApplication::restoreOverrideCursor();
        // why, when the server refused the password or a file of ours is at fault
        if (e.number() == QrtError::LoginFailed || e.number() == QrtError::BadFile)
            MsgBox::show(e.description(), MsgBox::Icon::Critical);
        MsgBox::show(QStringLiteral("指定したサーバーは、接続できません。"), MsgBox::Icon::Critical, MsgBox::Buttons::Ok,
                     QStringLiteral("確認"));
        // The name is emptied, so the next click asks for a server instead of trying the same one
        // again.
        T_Server_Name->setEditText(QString());
        T_Server_Name->setFocus();
        return;
    }
    QApplication::restoreOverrideCursor();
    // Read only now, because connectTo may have refilled the list and changed the selection.
    const QString user = T_Login_Name->currentText();
    if (T_Login_Name->currentIndex() < 0 || user.isEmpty()) {
        MsgBox::show(QStringLiteral("ＬＯＧＩＮが指定されていません。"), MsgBox::Icon::Critical);
        T_Login_Name->setFocus();
        return;
    }
    // clearing locks is for the user who can prove who they are
    try {
        if (!checkPassword(user, T_Login_PWD->text())) {
            MsgBox::show(QStringLiteral("ﾊﾟｽﾜｰﾄﾞが異なります"));
            T_Login_PWD->setFocus();
            return;
        }
    } catch (const QrtError &e) {
        MsgBox::error(e, false);
        return;
    }
    Set_OtherServer(server);
    F_排他情報クリア dlg(this);
    dlg.Display(0, user, user);
}

void F_Login::firstUserClicked() {
    try {
        // Asked again at the click: another workstation may have registered a user since the
        // button appeared.
        if (!m_connected || hasUsers())
            return;
    } catch (const QrtError &e) {
        MsgBox::error(e, false);
        return;
    }
    F_パスワード設定 dlg(F_パスワード設定::Mode::FirstUser, this);
    if (Modal::exec(dlg) == QDialog::Accepted) {
        // Trimmed as the dialog stores it, otherwise findText would miss the new entry and select
        // nobody.
        const QString name = dlg.imtUser->text().trimmed();
        T_Login_Name->clear();
        T_Login_Name->addItems(userNames());
        T_Login_Name->setCurrentIndex(T_Login_Name->findText(name));
        cmdFirstUser->setVisible(false);
        T_Login_PWD->setFocus();
    }
}

void F_Login::askSaPassword() {
    QString answer;
    if (!MsgBox::input(QStringLiteral("'sa'のﾊﾟｽﾜｰﾄﾞを入力して下さい。"), windowTitle(), answer, true))
        return;
    // An empty answer counts as a cancel and leaves the stored password as it was.
    if (answer.isEmpty())
        return;
    try {
        Set_SaPwd(answer);
    } catch (const QrtError &e) {
        // the cause alone would leave the user believing the new password is in use
        MsgBox::show(QStringLiteral("入力した 'sa' のﾊﾟｽﾜｰﾄﾞは保存されていません。\n") + e.description(), MsgBox::Icon::Critical);
    }
}
