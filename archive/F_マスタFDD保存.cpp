/*
 * Lets the user tick masters, name the file and pick a disk, then starts the save through the base
 * dialog. A box's index in Check1 is also the index of its caption and the kind number handed to
 * Fdd::Mst_Dump, so the three must keep one order. save() checks the ticks and the name before it
 * fills a Save and gives it to runSave, which takes the dump, the part name and the step text from
 * it.
 */
#include "archive/F_マスタFDD保存.h"
#include "archive/M_FDD分割結合.h"
#include "archive/TakeoffDbFiles.h"
#include "core/AppState.h"
#include "core/Commands.h"
#include "core/M_DB_Open.h"
#include "core/MainList.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/Placement.h"
#include "platform/Utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {
// The variable exists for its initializer, which adds the command at program start. FDD_Mode is
// set before the dialog is constructed, so whatever reads it from then on sees the master mode.
const bool registered = Commands::add({{"master_F"}, Right::Master, Haita::Bukken, [](MainList &l) {
                                           G().FDD_Mode = QStringLiteral("1");
                                           F_マスタFDD保存::open(l);
                                       }});

// The first nine captions also form database names in RC_MstDB_Save, so rewording one changes the
// database that is looked for.
const char *const Captions[15] = {"建設地ﾏｽﾀｰ",   "発注者区分ﾏｽﾀー", "発注者ﾏｽﾀー",   "設計者ﾏｽﾀー",   "施工者ﾏｽﾀー",
                                  "担当者ﾏｽﾀー",   "用途ﾏｽﾀー",       "構造ﾏｽﾀｰ",       "敷地状況ﾏｽﾀｰ", "基礎種別ﾏｽﾀｰ",
                                  "杭工法種別ﾏｽﾀｰ", "山留種別ﾏｽﾀｰ",   "土質ﾏｽﾀｰ",       "工事金額名称ﾏｽﾀｰ", "工事概要ﾏｽﾀｰ"};
}  // namespace

F_マスタFDD保存::F_マスタFDD保存(QWidget *parent) : FddSaveDialog(parent) {
    setObjectName(QStringLiteral("F_マスタFDD保存"));
    setWindowTitle(u("FDD保存"));
    auto *grid = new QGridLayout(this);
    for (int i = 0; i < 15; ++i) {
        Check1[size_t(i)] = new QCheckBox(u(Captions[i]), this);
        Check1[size_t(i)]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        // Eight boxes to a column pair: box 7 lands at row 7, column 0, box 8 at row 0, column 2,
        // and box 14 at row 6, column 2. That leaves row 7, columns 2 and 3, for the two select
        // buttons.
        grid->addWidget(Check1[size_t(i)], i % 8, i / 8 * 2, 1, 2);
    }
    auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(u(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        return b;
    };
    Command4 = button("Command4", "ｵｰﾙ選択");
    Command2 = button("Command2", "ｵｰﾙ解除");
    grid->addWidget(Command4, 7, 2);
    grid->addWidget(Command2, 7, 3);
    Label2_1 = new QLabel(u("保存ファイル名"), this);
    Label2_1->setObjectName(QStringLiteral("Label2_1"));
    Text1 = new QLineEdit(u("ZORIR"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // the characters a file name cannot hold are not taken; 保存 checks the rest
    Text1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"([^"*./:;<>?\\|]*)")), Text1));
    Label2_1->setBuddy(Text1);
    // Label6 and Combo1 belong to the base dialog; this class only sets them up and places them in
    // its grid.
    Label6->setText(u("(拡張子なし)"));
    Label2_0 = new QLabel(u("保存先ドライブ名"), this);
    Label2_0->setObjectName(QStringLiteral("Label2_0"));
    Label2_0->setBuddy(Combo1);
    Combo1->setMinimumContentsLength(24);
    Combo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    grid->addWidget(Label2_1, 8, 0);
    grid->addWidget(Text1, 8, 1, 1, 2);
    grid->addWidget(Label6, 8, 3);
    grid->addWidget(Label2_0, 9, 0);
    grid->addWidget(Combo1, 9, 1, 1, 3);
    Command1 = button("Command1", "保存");
    Command3 = button("Command3", "ｷｬﾝｾﾙ");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    grid->addLayout(buttons, 10, 0, 1, 4);
    std::vector<QWidget *> inputs{Command1, Command2, Command3, Command4, Text1};
    inputs.insert(inputs.end(), Check1.begin(), Check1.end());
    setInputs(std::move(inputs));
    connect(Command4, &QPushButton::clicked, this, [this] {
        for (QCheckBox *c : Check1)
            c->setChecked(true);
    });
    connect(Command2, &QPushButton::clicked, this, [this] {
        for (QCheckBox *c : Check1)
            c->setChecked(false);
    });
    connect(Command1, &QPushButton::clicked, this, [this] { save(); });
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    // The result is not looked at here, so the dialog opens even when the disks could not be
    // filled in.
    fillDisks();
    adjustSize();
    centerOnScreen(this);
}

void F_マスタFDD保存::save() {
    std::vector<int> kinds;
    for (int i = 0; i < 15; ++i)
        if (Check1[size_t(i)]->isChecked())
            kinds.push_back(i);
    if (kinds.empty()) {
        MsgBox::show(u("最低１項目はチェックしてください。"));
        return;
    }
    const QString name = Text1->text();
    if (const QString fault = Fdd::baseNameFault(name); !fault.isEmpty()) {
        MsgBox::show(fault, MsgBox::Icon::Exclamation);
        Text1->setFocus();
        return;
    }
    Save s;
    // kinds is captured by value, so the function stays valid however long the Save is kept.
    s.dump = [kinds](const Fdd::Progress &p) { return Fdd::Mst_Dump(dbMaster(), kinds, p); };
    s.textName = Fdd::MasterText;
    s.base = name;
    s.format = Fdd::MasterFormat;
    s.removeArchive = true;
    // Steps count from 1 up to the number of ticked boxes. The text shows the kind number, not the
    // step: with boxes 0, 4 and 14 ticked, step 2 reads "4 / 15".
    s.stepText = [kinds](int step) { return QStringLiteral("%1 / 15").arg(kinds[size_t(step - 1)]); };
    runSave(s);
}

void F_マスタFDD保存::RC_MstDB_Save(const QString &serverFolder) {
    QStringList databases;
    for (int i = 0; i < 9; ++i)
        if (Check1[size_t(i)]->isChecked())
            databases << u("R30_") + Check1[size_t(i)]->text();
    const int chosen = Combo1->currentIndex();
    // Null when no disk is chosen or the index lies outside the list; the call below gets that
    // null.
    const Drives::Disk *disk = chosen >= 0 && chosen < int(disks().size()) ? &disks()[size_t(chosen)] : nullptr;
    QString name = Text1->text();
    const bool close = Fdd::RC_MstDB_Save(databases, name, serverFolder, disk);
    // The call may change name, so the box is brought up to date whether or not the dialog then
    // closes.
    Text1->setText(name);
    if (close)
        accept();
}

void F_マスタFDD保存::open(MainList &main) {
    F_マスタFDD保存 dlg(main.window());
    Modal::exec(dlg);
}
