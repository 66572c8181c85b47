/*
 * Lets the user choose an install root, then prepares, confirms and installs the correction. The
 * constructor fills the list and preselects the first root that holds the program. On OK the
 * correction is first staged in a work folder, which yields the plan whose targets the question
 * lists; target files change only after the user agrees. Cancelling discards the staged copies and
 * returns to the window, while success and a QrtError both close it.
 */
#include "setup/dlgSetupForm.h"
#include "setup/modappDecl.h"

#include "platform/MsgBox.h"
#include "platform/Placement.h"
#include "platform/QrtError.h"
#include "platform/Utf8.h"
#include "platform/WaitCursor.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// At most this many files are named in the question; the rest are counted.
constexpr int ListedFiles = 15;

// With 18 files, 15 are named and the last line counts the other 3; with exactly 15 there is no
// such line.
QString fileList(const QStringList &files) {
    QStringList lines = files.mid(0, ListedFiles);
    if (files.size() > ListedFiles)
        lines << u("ほか %1 ファイル").arg(files.size() - ListedFiles);
    return lines.join(QLatin1Char('\n'));
}
}  // namespace

dlgSetupForm::dlgSetupForm(const QString &sourceFolder, QWidget *parent) : QDialog(parent), m_source(sourceFolder) {
    setObjectName(QStringLiteral("dlgSetupForm"));
    setWindowTitle(Setup::Title);
    QFont f = font();
    f.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"), f.family()});
    setFont(f);
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(u("修正情報のｾｯﾄｱｯﾌﾟを開始します。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblmsg = new QLabel(u("QRTYVのｾｯﾄｱｯﾌﾟされているﾄﾞﾗｲﾌﾞを選択して下さい。"), this);
    lblmsg->setObjectName(QStringLiteral("lblmsg"));
    Drv = new QComboBox(this);
    Drv->setObjectName(QStringLiteral("Drv"));
    Drv->setMinimumContentsLength(40);
    // The width follows the minimum length of 40 characters, not the longest path in the list.
    Drv->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblmsg->setBuddy(Drv);
    ComOK = new QPushButton(u("OK"), this);
    ComOK->setObjectName(QStringLiteral("ComOK"));
    ComOK->setDefault(true);
    ComCan = new QPushButton(u("終了"), this);
    ComCan->setObjectName(QStringLiteral("ComCan"));
    // Without auto-default this button does not take over Enter when it has the focus; OK keeps
    // it.
    ComCan->setAutoDefault(false);
    layout->addWidget(Label1);
    layout->addWidget(lblmsg);
    layout->addWidget(Drv);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ComOK);
    buttons->addWidget(ComCan);
    layout->addLayout(buttons);
    connect(ComOK, &QPushButton::clicked, this, [this] { ok(); });
    connect(ComCan, &QPushButton::clicked, this, &QDialog::reject);
    // The list must be filled before it is searched, and the window is sized before it is centred.
    Set_DriveList();
    Find_SetupDrive();
    adjustSize();
    centerOnScreen(this);
}

void dlgSetupForm::Set_DriveList() {
    Drv->clear();
    Drv->addItems(Setup::installRoots());
}

void dlgSetupForm::Find_SetupDrive() {
    // Filling an empty combo box selects its first entry. Clearing that leaves the text empty when
    // no root has the program, and ok() then refuses until the user picks one.
    Drv->setCurrentIndex(-1);
    for (int i = 0; i < Drv->count(); ++i)
        if (Setup::hasProgram(Drv->itemText(i))) {
            Drv->setCurrentIndex(i);
            return;
        }
}

void dlgSetupForm::ok() {
    const QString root = Drv->currentText();
    // Checked again here because the user may pick any entry, including one without the program.
    if (root.isEmpty() || !Setup::hasProgram(root)) {
        MsgBox::show(u("選択したﾄﾞﾗｲﾌﾞには") + QStringLiteral("QRTYV") + u("がｾｯﾄｱｯﾌﾟされていません。"), MsgBox::Icon::Critical,
                     MsgBox::Buttons::Ok, Setup::Title);
        return;
    }
    const QString before = lblmsg->text();
    Setup::Plan plan;
    try {
        {
            WaitCursor wait;
            lblmsg->setText(u("修正情報セットアップ中"));
            // Disabled before the events are processed, so a second click on OK cannot start
            // another run inside this one. The repaint shows the message before prepare() blocks
            // the event loop.
            setEnabled(false);
            lblmsg->repaint();
            QCoreApplication::processEvents();
            plan = Setup::prepare(root, m_source);
        }
        // a part for what is replaced and one for what is made, each only when it has files
        QStringList parts;
        if (const QStringList replaced = plan.targets(true); !replaced.isEmpty())
            parts << u("次のファイルを置き換えます。\n") + fileList(replaced);
        if (const QStringList added = plan.targets(false); !added.isEmpty())
            parts << u("次のファイルを新しく作ります。\n") + fileList(added);
        const QString question = parts.join(u("\n\n")) + u("\n\nよろしいですか？");
        // Any answer but OK counts as cancelling. The staged copies go, and the text, the enabled
        // state and the focus are put back so that the user can try again.
        if (MsgBox::show(question, MsgBox::Icon::Question, MsgBox::Buttons::OkCancel, Setup::Title) != MsgBox::Ok) {
            Setup::discard(plan);
            lblmsg->setText(before);
            setEnabled(true);
            ComOK->setFocus();
            return;
        }
        {
            WaitCursor wait;
            // No discard follows, as install() removes the staged copies itself whether it
            // succeeds or throws.
            Setup::install(plan);
        }
    } catch (const QrtError &e) {
        MsgBox::show(u("修正情報のセットアップが失敗しました。\n") + e.description(), MsgBox::Icon::Critical, MsgBox::Buttons::Ok,
                     Setup::Title);
        // Closing emits finished, which ends the program; the window is not enabled again on this
        // path.
        reject();
        return;
    }
    setEnabled(true);
    MsgBox::show(u("修正情報のセットアップが終了しました。"), MsgBox::Icon::None, MsgBox::Buttons::Ok, Setup::Title);
    accept();
}
