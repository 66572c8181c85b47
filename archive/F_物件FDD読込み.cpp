/*
 * Reads a project or the masters back from archive parts on a disk into the database. open() sets
 * G().FDD_Mode, which picks the window title and the file ending that FDD_Read_Proc() lists;
 * loadCommand() then goes by the ending of the chosen file itself. load() empties the work folder,
 * joins the parts there, unpacks and writes them, and empties the folder again. m_busy guards the
 * dialog while that runs, and a project load leaves its number in m_loadedKojiNo for open() to
 * pass to the main list.
 */
#include "archive/F_物件FDD読込み.h"
#include "archive/M_FDD分割結合.h"
#include "archive/M_FDD関係.h"
#include "archive/TakeoffDbFiles.h"
#include "archive/FddTextLoad.h"
#include "core/AppState.h"
#include "core/Commands.h"
#include "core/M_DB_Open.h"
#include "core/MainList.h"
#include "core/ProgressWindow.h"
#include "core/SheetKeys.h"
#include "platform/Lzh.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/Placement.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"
#include "platform/WaitCursor.h"
#include "platform/WindowFrame.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <memory>

namespace {
// One initializer adds both commands at program start; they share the dialog and differ in the
// right they need and in the mode they pass.
const bool registered = [] {
    Commands::add({{"mnu_br"}, Right::Bukken, Haita::Bukken,
                   [](MainList &l) { F_物件FDD読込み::open(l, QStringLiteral("0")); }});
    Commands::add({{"master_r"}, Right::Master, Haita::Bukken,
                   [](MainList &l) { F_物件FDD読込み::open(l, QStringLiteral("1")); }});
    return true;
}();

// Shown after the specific message when an archive cannot be unpacked, and alone when the parts
// could not be joined.
const QString Retry = QStringLiteral("処理に異常が発生しました。最初からやり直してください");
}  // namespace

F_物件FDD読込み::F_物件FDD読込み(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_物件FDD読込み"));
    setModal(true);
    // The mode is read during construction, so it has to be set before the dialog is created.
    setWindowTitle(G().FDD_Mode == QLatin1String("1") ? u("ﾏｽﾀｰFDD読込") : u("物件FDD読込"));
    setWindowFrame(this, {});
    auto *grid = new QGridLayout(this);
    Label2 = new QLabel(u("読込先ドライブ名"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Drive1->setMinimumContentsLength(24);
    Drive1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Label2->setBuddy(Drive1);
    vaSpread1 = new Spread(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    Spread::CellType text;
    vaSpread1->setSheetLayout({{u("物件名称"), 28, text, true}, {u("更新日付"), 12, text, true}}, 500);
    vaSpread1->setMinimumHeight(220);
    // both columns in full, the date included, beside the scroll bar
    vaSpread1->setMinimumWidth(vaSpread1->verticalHeader()->sizeHint().width() +
                               vaSpread1->horizontalHeader()->length() + 2 * vaSpread1->frameWidth() +
                               vaSpread1->verticalScrollBar()->sizeHint().width());
    installEnterWalk(vaSpread1, EnterWalk::Rows);
    Label3 = new QLabel(u("ＦＤＤから読込みます。よろしいですか"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Close = new QPushButton(u("読込"), this);
    Close->setObjectName(QStringLiteral("Close"));
    Command1 = new QPushButton(u("ｷｬﾝｾﾙ"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    for (QPushButton *b : {Close, Command1})
        b->setAutoDefault(false);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(Drive1, 0, 1);
    grid->addWidget(vaSpread1, 1, 0, 1, 2);
    grid->addWidget(Label3, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Close);
    buttons->addWidget(Command1);
    grid->addLayout(buttons, 3, 0, 1, 2);

    try {
        // On failure m_disks stays empty and the dialog still opens, with no drive to choose.
        m_disks = Drives::list(Fdd::exchangeFolders());
    } catch (const QrtError &) {
        MsgBox::show(Fdd::DrivesNotReady,
                     MsgBox::Icon::Critical, MsgBox::Buttons::Ok, QStringLiteral("確認"));
    }
    for (const Drives::Disk &d : m_disks)
        Drive1->addItem(d.label);
    // Adding the first item to an empty combo box selects it. Going back to -1 before the signal
    // is connected makes the later setCurrentIndex(0) a real change, so the first disk gets
    // listed; without this the signal would not fire.
    Drive1->setCurrentIndex(-1);
    connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { FDD_Read_Proc(); });
    if (!m_disks.empty())
        Drive1->setCurrentIndex(0);   // lists its archives
    // Sheet rows count from 1, so a lower row is no archive. The m_busy test keeps a second load
    // from starting inside a running one.
    connect(vaSpread1, &Spread::cellDoubleClicked, this, [this](int, int row) {
        if (row >= 1 && !m_busy)
            loadCommand();
    });
    connect(Close, &QPushButton::clicked, this, [this] { loadCommand(); });
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    adjustSize();
    centerOnScreen(this);
}

// Esc, the cancel button and the window's close button all come through here, so ignoring the call
// while busy keeps the dialog open under load(), which still uses its members.
void F_物件FDD読込み::reject() {
    if (!m_busy)
        QDialog::reject();
}

void F_物件FDD読込み::FDD_Read_Proc() {
    // Cleared first, so that an invalid choice or a failed read leaves an empty list rather than
    // another disk's files.
    vaSpread1->setMaxRows(0);
    const int i = Drive1->currentIndex();
    if (i < 0 || i >= int(m_disks.size()))
        return;
    const QString root = m_disks[size_t(i)].root;
    // Only first parts carry these endings; later ones such as .002 or .102 stay out of the list,
    // since joining starts from the first.
    const QString ending = G().FDD_Mode == QLatin1String("1") ? QStringLiteral("101") : QStringLiteral("001");
    struct Row {
        QString name, date;
    };
    std::vector<Row> rows;
    try {
        for (const QString &name : Drives::files(root))
            if (name.endsWith(ending))
                rows.push_back({name, Drives::modified(root + u'/' + name).toString(QStringLiteral("yyyy/MM/dd"))});
    } catch (const QrtError &e) {
        MsgBox::show(e.description());
        return;
    }
    // Dates written yyyy/MM/dd sort correctly as text: "2024/01/05" comes before "2023/12/31" in
    // this newest-first order. The time of day is dropped, so files of one day are ordered by
    // name.
    std::sort(rows.begin(), rows.end(),
              [](const Row &a, const Row &b) { return a.date != b.date ? a.date > b.date : a.name < b.name; });
    vaSpread1->setMaxRows(int(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        vaSpread1->setRowTexts(int(r) + 1, 1, {rows[r].name, rows[r].date});
    // Makes the newest archive the active row, ready for the load button.
    if (!rows.empty())
        vaSpread1->setActiveCell(1, 1);
}

// Only a missing selection leaves the dialog open. Once a row is active, the dialog closes after
// the load or the message, whichever came.
void F_物件FDD読込み::loadCommand() {
    const int row = vaSpread1->activeRow();
    if (row < 1 || row > vaSpread1->maxRows()) {
        MsgBox::show(u("ファイルを選択して下さい."), MsgBox::Icon::Exclamation);
        return;
    }
    const QString name = vaSpread1->text(1, row);
    if (name.isEmpty()) {
        MsgBox::show(u("ファイルが見つかりませんでした"), MsgBox::Icon::Critical);
    } else if (name.right(4) == QLatin1String(".001")) {
        load(name, true);
    } else if (name.right(4) == QLatin1String(".101")) {
        load(name, false);
    } else {
        // A listed name can get here: "A001" ends in 001 but has no dot before it.
        MsgBox::show(u("拡張子が<.001> <.101>のファイルを選択してください."), MsgBox::Icon::Exclamation);
    }
    accept();
}

void F_物件FDD読込み::load(const QString &name, bool project) {
    // The index must be that of the disk the name was listed from; relisting on each change of
    // Drive1 keeps the two in step.
    const Drives::Disk disk = m_disks[size_t(Drive1->currentIndex())];
    // Set before anything that can process events, because the user could otherwise close the
    // dialog or start another load midway.
    m_busy = true;
    for (QPushButton *b : {Close, Command1})
        b->setEnabled(false);
    vaSpread1->setEnabled(false);
    Drive1->setEnabled(false);
    const QString textName = project ? Fdd::ProjectText : Fdd::MasterText;
    // Turns true once the work folder's path has been obtained. If that call throws, the cleanup
    // below is skipped, as it would have no known folder to clear.
    bool workKnown = false;
    try {
        const QString work = Fdd::workFolder();
        workKnown = true;
        // nothing stale from an earlier run is read back
        Fdd::clearWorkFolder();
        const Fdd::JoinResult joined =
            Fdd::File_Joint(disk.root + u'/' + name, work, project ? Fdd::ProjectFormat : Fdd::MasterFormat);
        // an archive that cannot be unpacked: said as the archiver says it
        auto refused = [&joined](const QrtError &e) {
            // Three cases: an error other than BadFile is a read failure; BadFile with lastWhole
            // set gives the missing-part message; any other BadFile is reported as a damaged
            // archive together with the error's own text.
            if (e.number() != QrtError::BadFile)
                // the joined archive could not be read back
                MsgBox::show(u("ファイルの解凍中にエラーが発生しました。ファイルは正常に解凍されていない可能性があります。\n") +
                             e.description());
            else if (joined.lastWhole)
                MsgBox::show(Fdd::missingPartText(joined), MsgBox::Icon::Exclamation, MsgBox::Buttons::Ok,
                             QStringLiteral("確認"));
            else
                MsgBox::show(u("ファイル ") + joined.joined +
                                 u(" は LHx形式で圧縮されたファイルでないか、壊れている可能性があります。\n"
                                   "　ファイルの解凍は行われませんでした。\n") + e.description(),
                             MsgBox::Icon::Critical, MsgBox::Buttons::Ok, QStringLiteral("Check Archive Error"));
            MsgBox::show(Retry, MsgBox::Icon::Exclamation);
        };
        if (!joined.ok) {
            MsgBox::show(Retry, MsgBox::Icon::Exclamation);
        } else if (project) {
            // unpacked as its lines are read and written, the write undone
            // when the archive turns out damaged; the write's steps shown,
            // the program answering meanwhile
            try {
                // The last argument receives the project number, which is how open() later learns
                // that a project was written.
                Fdd::loadProjectArchive(dbData(), joined.joined,
                                        [this] { return std::make_shared<ProgressWindow>(this, u("読込中")); },
                                        &m_loadedKojiNo);
            } catch (const Fdd::UnpackError &e) {
                // Only unpacking errors are worded as archive faults; other QrtErrors from the
                // load go on to the outer handler.
                refused(e);
            }
        } else {
            // the masters' text, small, unpacked whole first
            QByteArray text;
            // Tells a failed unpacking from a text that is merely empty; while it is false the
            // masters are left untouched.
            bool extracted = false;
            try {
                // Destroyed before the handler runs, so the messages of refused() do not appear
                // under it.
                WaitCursor wait;
                text = Lzh::readOne(joined.joined, textName, Fdd::MaxTextBytes);
                extracted = true;
            } catch (const QrtError &e) {
                refused(e);
            }
            // its room is the database's before the masters are written
            QFile::remove(joined.joined);
            if (extracted) {
                Fdd::loadMasterText(dbMaster(), text);
            }
        }
    } catch (const QrtError &e) {
        // a faulty text or a refused write: the transaction left the database as it was
        MsgBox::error(e);
    }
    // The load began with the work folder empty: whatever it holds now
    // (the joined archive, whole or not) is this load's, and goes whichever
    // way the load ended, before the command's lock does.
    if (workKnown) {
        // Has its own handler because it stands outside the one above: a failed cleanup is
        // reported and m_busy is still reset.
        try {
            Fdd::clearWorkFolder();
        } catch (const QrtError &e) {
            MsgBox::error(e);
        }
    }
    // The controls stay disabled, since loadCommand() closes the dialog right after this returns.
    m_busy = false;
}

void F_物件FDD読込み::RC_MstDB_Load(const QString &fileName, const QString &serverFolder) {
    const int i = Drive1->currentIndex();
    if (i < 0 || i >= int(m_disks.size()))
        return;
    // An empty result ends the command here, before m_busy is set.
    const QString name = Fdd::checkedFileName(fileName);
    if (name.isEmpty())
        return;
    m_busy = true;
    const bool close = Fdd::RC_MstDB_Load(m_disks[size_t(i)].root + u'/' + name, serverFolder);
    m_busy = false;
    if (close)
        accept();
}

void F_物件FDD読込み::open(MainList &main, const QString &mode) {
    G().FDD_Mode = mode;
    F_物件FDD読込み dlg(main.window());
    Modal::exec(dlg);
    // Empty after a master load, a failed project load that recorded no number, or a cancel, and
    // then the main list is not told of a change.
    if (!dlg.loadedKojiNo().isEmpty())
        main.projectChanged(dlg.loadedKojiNo());
}
