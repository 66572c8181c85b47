/*
 * Lets the user connect to a take-off server, pick one of its projects and hand it to an importer.
 * connectServer checks the server and keeps it in m_server, folderChosen sets m_folder for
 * versions kept in folders, and fillList shows the projects and remembers their names in m_listed.
 * okCommand passes on a name only if it is in m_listed and the server box still matches m_server.
 * The importer is a callback whose false result leaves the dialog open; openChooser supplies RC_In
 * or FN_In.
 */
#include "import/TakeoffChooser.h"
#include "core/AppState.h"
#include "core/Commands.h"
#include "core/FormParts.h"
#include "core/M_DB_Open.h"
#include "core/M_物件管理.h"
#include "core/SheetKeys.h"
#include "import/ServerImports.h"
#include "platform/Modal.h"
#include "platform/InputBoxes.h"
#include "platform/MsgBox.h"
#include "platform/Placement.h"
#include "platform/QrtError.h"
#include "platform/Settings.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"
#include "platform/WaitCursor.h"
#include "platform/WindowFrame.h"

#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

namespace {
const QString Kakunin = QStringLiteral("確認");
// Qt::UserRole itself holds the folder key that addItem stores, so the depth needs a role of its
// own; sharing one would overwrite the key folderChosen reads.
constexpr int IndentRole = Qt::UserRole + 1;

// The folder box shows each folder indented by its depth.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QStyleOptionViewItem o(option);
        // Only the left edge moves, 12 pixels a level: depth 2 starts 24 pixels in. An item
        // without the role counts as depth 0.
        o.rect.adjust(12 * index.data(IndentRole).toInt(), 0, 0, 0);
        QStyledItemDelegate::paint(p, o, index);
    }
};

// 外部入力's server entries: the version set, the chooser shown, the import
// run from it; the lock of kind 12 is held by the command meanwhile.
void openChooser(MainList &list, TakeoffChooser::Program program, int ver) {
    using P = TakeoffChooser::Program;
    (program == P::RC ? G().RC_Ver : G().FN_Ver) = std::uint8_t(ver);
    // The result is dereferenced below, so each number registered for a program must be one its
    // version function knows.
    const auto version = program == P::RC ? TakeoffServer::rcVersion(ver) : TakeoffServer::fnVersion(ver);
    // The importer needs the dialog as parent but has to exist before the dialog does. It captures
    // this pointer by reference and reads it only when OK is pressed, by which time it is set.
    TakeoffChooser *self = nullptr;
    TakeoffChooser w(
        program, *version,
        [&](const TakeoffServer::Source &src, const QString &name) {
            return program == P::RC ? RC_In(src, name, self) : FN_In(src, name, self);
        },
        list.window());
    self = &w;
    Modal::exec(w);
}

// The value is not used: initialising it is what registers the commands.
const bool registered = [] {
    using P = TakeoffChooser::Program;
    // The number is not the trigger's suffix, and the programs number differently: OutIn_R_35 is 4
    // and OutIn_R_4 is 40, while OutIn_f_35 is 35 and OutIn_f_4 is 4.
    const std::pair<const char *, int> rc[] = {{"OutIn_R_3", 3}, {"OutIn_R_35", 4}, {"OutIn_R_4", 40}, {"OutIn_R_5", 50}};
    // The init-capture copies ver into the command, which outlives the loop and its array.
    for (const auto &[trigger, ver] : rc)
        Commands::add({{QLatin1String(trigger)}, Right::None, Haita::External,
                       [ver = ver](MainList &l) { openChooser(l, P::RC, ver); }});
    const std::pair<const char *, int> fn[] = {{"OutIn_f_3", 3}, {"OutIn_f_35", 35}, {"OutIn_f_4", 4}};
    for (const auto &[trigger, ver] : fn)
        Commands::add({{QLatin1String(trigger)}, Right::None, Haita::External,
                       [ver = ver](MainList &l) { openChooser(l, P::FN, ver); }});
    return true;
}();
}  // namespace

TakeoffChooser::TakeoffChooser(Program program, const TakeoffServer::Version &version, Importer importer,
                               QWidget *parent)
    : QDialog(parent), m_program(program), m_version(version), m_importer(std::move(importer)) {
    setObjectName(program == Program::RC ? QStringLiteral("frmDoc")
                  : program == Program::FN ? u("frm仕上In")
                                           : u("F_QRT取込VERIDAN"));
    setModal(true);
    // a close box and nothing to minimise or maximise; the VERIDAN chooser alone can be resized
    setWindowFrame(this, {.border = program == Program::UN ? WindowFrame::Sizable : WindowFrame::Fixed});
    setWindowTitle(m_version.caption);
    resize(473, 459);

    // built top to bottom, which is also the focus order
    auto *grid = new QGridLayout(this);
    buildButtons(grid);
    buildServerRow(grid);
    buildFolderRows(grid);
    buildList(grid);
    fillServers();
    centerOnScreen(this);
    cmbSrv->setFocus();
    // Comes last because it fills the list, the folder box and the name box, which must exist by
    // then. It tries the server shown at once, so a failure is reported before the dialog appears.
    connectServer();
}

// OK and ｷｬﾝｾﾙ along the top.
void TakeoffChooser::buildButtons(QGridLayout *grid) {
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(u("ｷｬﾝｾﾙ"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would then
    // press one of them.
    for (QPushButton *b : {cmdOK, cmdCancel})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 0, 1, 3);
    connect(cmdOK, &QPushButton::clicked, this, &TakeoffChooser::okCommand);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The server box, 接 続 beside it, Ctrl+Alt+S in it for the password.
void TakeoffChooser::buildServerRow(QGridLayout *grid) {
    Label2 = new QLabel(u("サーバーの選択："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cmbSrv = new QComboBox(this);
    cmbSrv->setObjectName(QStringLiteral("cmbSrv"));
    cmbSrv->setEditable(true);
    cmbSrv->setInsertPolicy(QComboBox::NoInsert);
    Label2->setBuddy(cmbSrv);
    Command1 = new QPushButton(u("接 続"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(cmbSrv, 1, 1);
    grid->addWidget(Command1, 1, 2);
    connect(Command1, &QPushButton::clicked, this, &TakeoffChooser::connectServer);
    auto *sc = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), cmbSrv);
    // Limits the keys to the server box and its children; the default context would answer
    // anywhere in the window.
    sc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(sc, &QShortcut::activated, this, &TakeoffChooser::askPassword);
}

// The data folder and the folder box, shown for the versions kept in
// folders; the list's caption stands beside the box.
void TakeoffChooser::buildFolderRows(QGridLayout *grid) {
    Label1 = new QLabel(m_program == Program::UN ? u("選択物件名") : u("物件の選択"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label4 = new QLabel(u("データ場所"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Lbl_DataFullPath = new QLabel(this);
    Lbl_DataFullPath->setObjectName(QStringLiteral("Lbl_DataFullPath"));
    // a deep folder does not widen the window: its tool tip holds the whole path
    Lbl_DataFullPath->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ImCombo = new QComboBox(this);
    ImCombo->setObjectName(QStringLiteral("ImCombo"));
    ImCombo->setItemDelegate(new IndentDelegate(ImCombo));
    Label1->setBuddy(ImCombo);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(Lbl_DataFullPath, 2, 1, 1, 2);
    grid->addWidget(Label1, 3, 0);
    grid->addWidget(ImCombo, 3, 1, 1, 2);
    // Hidden rather than left out, so clearList can empty them without asking whether the version
    // has folders.
    for (QWidget *w : {static_cast<QWidget *>(Label4), static_cast<QWidget *>(Lbl_DataFullPath), static_cast<QWidget *>(ImCombo)})
        w->setVisible(m_version.folders);
    // activated comes from the user's choice alone. Filling the box in setImCombo does not raise
    // it, which is why connectServer calls folderChosen itself.
    connect(ImCombo, &QComboBox::activated, this, [this] { folderChosen(); });
}

// The chosen name and the projects: a header click sorts, a double click
// or OK takes the row, moving to a row shows its name.
void TakeoffChooser::buildList(QGridLayout *grid) {
    txtName = new TextBox(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    vaSpread1 = new Spread(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    Spread::CellType text;
    vaSpread1->setSheetLayout({{u("物件名称"), 28, text, true}, {u("更新日付"), 12, text, true}}, 0);
    installEnterWalk(vaSpread1, EnterWalk::Rows);
    grid->addWidget(txtName, 4, 0, 1, 2);
    grid->addWidget(vaSpread1, 5, 0, 1, 3);
    grid->setRowStretch(5, 1);
    // Row 0 is the header; the project rows start at 1.
    connect(vaSpread1, &Spread::cellClicked, this, [this](int col, int row) {
        if (row == 0 && (col == 1 || col == 2))
            sortBy(col);
    });
    connect(vaSpread1, &Spread::cellDoubleClicked, this, [this](int, int row) {
        if (row >= 1)
            okCommand();
    });
    // A move within the same row is ignored, so a name typed into the box is not overwritten by
    // it.
    connect(vaSpread1, &Spread::leaveCell, this, [this](int, int row, int, int newRow) {
        if (newRow >= 1 && newRow != row)
            followRow(newRow);
    });
}

// The take-off server this chooser connected to last; before any, the RC
// chooser shows this program's server, the others the list's first.
void TakeoffChooser::fillServers() {
    QString shown = takeoffServerName(programKey());
    if (m_program == Program::RC && shown.isEmpty())
        shown = Get_ServerName();
    if (!shown.isEmpty()) {
        showServers(cmbSrv, shown);
    } else {
        cmbSrv->addItems(serverList());
        if (cmbSrv->count() > 0)
            cmbSrv->setCurrentIndex(0);
    }
    // Connected after the box has been filled, so that filling it does not call clearList.
    if (m_program == Program::RC)   // typing or picking another server empties the list
        connect(cmbSrv, &QComboBox::editTextChanged, this, [this] { clearList(); });
}

// fillServers reads the last server under this key and connectServer saves it there, so both must
// get the same text.
QString TakeoffChooser::programKey() const {
    return m_program == Program::RC ? QStringLiteral("RC") : m_program == Program::FN ? QStringLiteral("FN") : QStringLiteral("UN");
}

// With no rows left okCommand stops before the importer, so an RC server name that was edited has
// to be connected again. The other choosers keep their list while the user types and rely on
// okCommand comparing the box with m_server.
void TakeoffChooser::clearList() {
    vaSpread1->setMaxRows(0);
    txtName->clear();
    m_listed.clear();
    m_server.clear();
    m_folder.clear();
    Lbl_DataFullPath->clear();
    Lbl_DataFullPath->setToolTip(QString());
    ImCombo->clear();
}

void TakeoffChooser::setImCombo() {
    ImCombo->clear();
    QIcon icon;
    icon.addPixmap(style()->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16), QIcon::Normal);
    icon.addPixmap(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
    // Reads m_server, so the server must have been checked and stored first.
    for (const TakeoffServer::Folder &f : TakeoffServer::folders(m_version, m_server)) {
        ImCombo->addItem(icon, f.text, f.key);
        ImCombo->setItemData(ImCombo->count() - 1, f.indent, IndentRole);
    }
    ImCombo->setCurrentIndex(0);
}

void TakeoffChooser::folderChosen() {
    // An empty folder box gives an invalid QVariant here, and m_folder becomes an empty string.
    m_folder = ImCombo->currentData().toString();
    // Native separators are for display; m_folder keeps the form that is passed to projects and
    // source.
    Lbl_DataFullPath->setText(QDir::toNativeSeparators(m_folder));
    Lbl_DataFullPath->setToolTip(Lbl_DataFullPath->text());
    fillList();
}

void TakeoffChooser::connectServer() {
    const QString server = cmbSrv->currentText();
    TakeoffServer::CheckResult r;
    {
        // The inner block ends the wait cursor before any message box opens.
        WaitCursor wait;
        r = TakeoffServer::check(m_version, server);
    }
    // The refusal text, if there is one, comes before the general message. m_server and the rows
    // are not touched here, so a failed attempt does not by itself discard an earlier list.
    if (r.check != TakeoffServer::Check::Ok) {
        if (!r.refusal.isEmpty())
            MsgBox::show(r.refusal, MsgBox::Icon::Critical);
        MsgBox::show(TakeoffServer::message(m_version, r.check), MsgBox::Icon::Critical, MsgBox::Buttons::Ok, Kakunin);
        // Emptying the box in the RC chooser also runs clearList, through editTextChanged.
        if (r.check == TakeoffServer::Check::Refused)
            cmbSrv->setEditText(QString());
        cmbSrv->setFocus();
        return;
    }
    if (m_program == Program::RC) {
        Set_OtherServer(server);
    } else if (m_program == Program::FN) {
        Set_OtherServer2(server);
    }
    // kept for this chooser's next opening; this program's own server stays
    // the one the user logged in to. Not kept is said, and the import goes on.
    try {
        saveTakeoffServer(programKey(), server);
    } catch (const QrtError &e) {
        MsgBox::show(e.description(), MsgBox::Icon::Critical);
    }
    // Set only once the check has passed, and before setImCombo and fillList, which both ask this
    // server.
    m_server = server;
    if (m_version.folders) {
        setImCombo();
        // folderChosen fills the list itself; going on to the call below would fetch the projects
        // twice.
        folderChosen();
        return;
    }
    fillList();
}

void TakeoffChooser::fillList() {
    centerOnScreen(this);
    // Every way out has to turn redrawing on again, which is why the handler does so before it
    // shows its message.
    vaSpread1->setRedraw(false);
    vaSpread1->setMaxRows(0);
    // Emptied before the server is asked, so that after a failure no old name can be accepted.
    m_listed.clear();
    QList<TakeoffServer::Project> projects;
    try {
        projects = TakeoffServer::projects(m_version, m_server, m_folder);
    } catch (const QrtError &e) {
        vaSpread1->setRedraw(true);
        // VERIDAN's unreadable project list is an empty one
        if (m_program == Program::UN)
            followRow(0);
        else
            MsgBox::show(e.description(), MsgBox::Icon::Critical);
        return;
    }
    vaSpread1->setMaxRows(int(projects.size()));
    // Rows count from 1 and projects from 0. m_listed keeps the server's order and is only
    // searched, so sorting the rows does not upset it.
    for (int i = 0; i < projects.size(); ++i) {
        vaSpread1->setRowTexts(i + 1, 1, {projects[i].name, projects[i].date});
        m_listed << projects[i].name;
    }
    // newest first, then by name
    vaSpread1->sortRows(1, 1, 2, vaSpread1->maxRows(), 1, true);
    // The date is sorted second because it is the main key. Projects of one date stay in name
    // order only as long as sortRows leaves equal rows as they were.
    vaSpread1->sortRows(1, 1, 2, vaSpread1->maxRows(), 2, false);
    vaSpread1->setRedraw(true);
    // The direction the next click on each header will use. The dates now run newest first, so the
    // first click on them turns them round; the first click on the names sorts them descending.
    m_nextAscending[1] = false;
    m_nextAscending[2] = true;
    if (vaSpread1->maxRows() > 0)
        vaSpread1->setActiveCell(1, 1);
    // The leaveCell handler skips a move that stays on its row, so the first name is shown from
    // here. Row 0 empties the name box when nothing was listed.
    followRow(vaSpread1->maxRows() > 0 ? 1 : 0);
}

void TakeoffChooser::sortBy(int col) {
    const int rows = vaSpread1->maxRows();
    vaSpread1->setRedraw(false);
    // Sorting by date starts from name order, as in fillList, so that projects of one date are
    // listed by name.
    if (col != 1)
        vaSpread1->sortRows(1, 1, 2, rows, 1, true);
    vaSpread1->sortRows(1, 1, 2, rows, col, m_nextAscending[col]);
    // Each column keeps its own direction; sorting by one does not reset the other.
    m_nextAscending[col] = !m_nextAscending[col];
    vaSpread1->setRedraw(true);
    // The active row may now hold another project, and okCommand takes its name from the box, so
    // the box must follow.
    followRow(vaSpread1->activeRow());
}

void TakeoffChooser::followRow(int row) {
    // Row 0, or a row past the end, empties the box.
    txtName->setText(row >= 1 && row <= vaSpread1->maxRows() ? vaSpread1->text(1, row) : QString());
}

void TakeoffChooser::okCommand() {
    const QString name = txtName->text();
    const QString server = cmbSrv->currentText();
    // Trimming serves the test for emptiness alone. The name is looked up as typed, so one with a
    // trailing blank does not match the listed name without it. The RC and FN choosers stop here
    // without a message.
    if (vaSpread1->maxRows() == 0 || name.trimmed().isEmpty() || server.trimmed().isEmpty()) {
        if (m_program == Program::UN)
            MsgBox::show(u("物件を選択してください。"), MsgBox::Icon::Critical);
        return;
    }
    // only a project the server listed is opened, on the server that listed it
    if (!m_listed.contains(name) || server != m_server) {
        MsgBox::show(u("指定した物件は、一覧にありません。"), MsgBox::Icon::Critical, MsgBox::Buttons::Ok, Kakunin);
        return;
    }
    // Runs while the dialog is still open, so that after a false result the user can pick another
    // project from the same list.
    const bool ran = m_importer(TakeoffServer::source(m_version, server, name, m_folder), name);
    if (ran)
        accept();
}

void TakeoffChooser::askPassword() {
    QString server;
    if (!MsgBox::input(u("ｻｰﾊﾞｰ名を入力して下さい."), windowTitle(), server) || server.isEmpty())
        return;
    QString pwd;
    // Only cancelling stops here: an empty password is stored, whereas an empty server name ended
    // the command above.
    if (!MsgBox::input(u("'sa'のﾊﾟｽﾜｰﾄﾞを入力して下さい."), windowTitle(), pwd, true))
        return;
    // in the plain form the take-off program itself reads
    try {
        // Filed under the server name just typed, which need not be the one in the box. Nothing is
        // connected here; that takes 接 続.
        Settings::set(m_version.pwdApp, QStringLiteral("ServerPWD"), server, pwd);
    } catch (const QrtError &e) {
        MsgBox::show(e.description(), MsgBox::Icon::Critical);
    }
}

// accept and reject both end in done, and so does the close box, which makes this the one place to
// give the locks back. The flag keeps a second call from releasing them again.
void TakeoffChooser::done(int r) {
    if (!m_released) {
        m_released = true;
        releaseExclusiveLocks();
    }
    QDialog::done(r);
}
