/*
 * Saves the project on the main list's active row to a disk, as parts named after the project.
 * open() puts the row's project number in G().Cur_KojiNO, load() works out the base name and fills
 * the disk list, and save() hands both to the base dialog's runSave. The order matters, since
 * load() and save() both read that global number.
 */
#include "archive/F_物件FDD保存.h"
#include "archive/M_FDD分割結合.h"
#include "core/AppState.h"
#include "core/Commands.h"
#include "core/M_DB_Open.h"
#include "core/MainList.h"
#include "platform/Modal.h"
#include "platform/Placement.h"
#include "platform/Utf8.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
const bool registered = Commands::add({{"mnu_bs"}, Right::Bukken, Haita::Bukken, [](MainList &l) { F_物件FDD保存::open(l); }});
}  // namespace

F_物件FDD保存::F_物件FDD保存(QWidget *parent) : FddSaveDialog(parent) {
    setObjectName(QStringLiteral("F_物件FDD保存"));
    setWindowTitle(u("物件FDD保存"));
    auto *grid = new QGridLayout(this);
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromUtf8(name));
        return l;
    };
    Label1 = label("Label1", u("物件ファイル名"));
    Label4 = label("Label4", QString());
    Label4->setFrameShape(QFrame::Panel);
    Label4->setFrameShadow(QFrame::Sunken);
    Label8 = label("Label8", QString());   // the name the parts are written under
    Label2 = label("Label2", u("保存先ドライブ名"));
    Label3 = label("Label3", u("ＦＤＤへ保存します。よろしいですか"));
    Label7 = label("Label7", u("実行フラグ"));
    // Never meant for the user: the hidden label carries the outcome of load() to open().
    Label7->hide();
    Label6->setText(u("ＦＤＤ書込み中"));
    Label6->hide();
    Hozon = new QPushButton(u("保存"), this);
    Hozon->setObjectName(QStringLiteral("Hozon"));
    Cancel = new QPushButton(u("ｷｬﾝｾﾙ"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    for (QPushButton *b : {Hozon, Cancel})
        b->setAutoDefault(false);
    Label2->setBuddy(Combo1);
    Combo1->setMinimumContentsLength(24);
    Combo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label4, 0, 1);
    grid->addWidget(Label8, 1, 1);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Combo1, 2, 1);
    grid->addWidget(Label3, 3, 0, 1, 2);
    grid->addWidget(Label6, 4, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Hozon);
    buttons->addWidget(Cancel);
    grid->addLayout(buttons, 5, 0, 1, 2);
    setInputs({Hozon, Cancel});
    connect(Hozon, &QPushButton::clicked, this, [this] { save(); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void F_物件FDD保存::load(MainList &main) {
    Label7->setText(QStringLiteral("1"));
    Label4->setText(main.currentKojiMeisyo());
    // A project name that leaves no usable base falls back to the project number, so Cur_KojiNO
    // must be set before load() runs.
    m_base = Fdd::safeBaseName(Label4->text());
    if (m_base.isEmpty())
        m_base = Fdd::safeBaseName(G().Cur_KojiNO);
    Label8->setText(u("ファイル名 ") + Fdd::partName(m_base, 1, Fdd::ProjectFormat) + u(" ～"));
    // Label7 was set to "1" at the top; only a failed disk list turns it to "2".
    if (!fillDisks())
        Label7->setText(QStringLiteral("2"));
    adjustSize();
    centerOnScreen(this);
    Combo1->setFocus();
}

void F_物件FDD保存::save() {
    // Copied out of the global so that the dump keeps to this project even if the current number
    // changes while the save runs.
    const QString kojiNo = G().Cur_KojiNO;
    Save s;
    s.dump = [kojiNo](const Fdd::Progress &p) { return Fdd::Koji_Dump(dbData(), kojiNo, p); };
    s.textName = Fdd::ProjectText;
    s.base = m_base;
    s.format = Fdd::ProjectFormat;
    s.removeArchive = false;   // kept in the work folder, as the next save packs into it
    const int tables = int(Fdd::projectLayouts().size());
    // Counts the tables before the current one: with 12 layouts, step 1 reads "0 / 12" and step 12
    // reads "11 / 12".
    s.stepText = [tables](int step) { return QStringLiteral("%1 / %2").arg(step - 1).arg(tables); };
    runSave(s);
}

void F_物件FDD保存::open(MainList &main) {
    const QString name = main.currentKojiMeisyo();
    // The current project follows the active row even when a blank name ends the command on the
    // next line.
    G().Cur_KojiNO = main.currentKojiNo();
    if (name.trimmed().isEmpty())
        return;
    F_物件FDD保存 dlg(main.window());
    dlg.load(main);
    // After a failed disk list the dialog is dropped without being shown, as load() has finished
    // with nothing to save to.
    if (dlg.Label7->text() == QLatin1String("1"))
        Modal::exec(dlg);
}
