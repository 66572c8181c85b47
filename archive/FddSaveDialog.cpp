#include "archive/FddSaveDialog.h"
#include "archive/M_FDD分割結合.h"
#include "core/DlgMsg.h"
#include "platform/Lzh.h"
#include "platform/ErrorText.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Repaint.h"
#include "platform/Utf8.h"
#include "platform/WindowFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

namespace {
const QString Title = QStringLiteral("確認");
}  // namespace

FddSaveDialog::FddSaveDialog(QWidget *parent) : QDialog(parent) {
    setModal(true);
    setWindowFrame(this, {});
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
}

bool FddSaveDialog::fillDisks() {
    Combo1->clear();
    try {
        m_disks = Drives::list(Fdd::exchangeFolders());
    } catch (const QrtError &) {
        MsgBox::show(Fdd::DrivesNotReady,
                     MsgBox::Icon::Critical, MsgBox::Buttons::Ok, Title);
        return false;
    }
    for (const Drives::Disk &d : m_disks)
        Combo1->addItem(d.label);
    // removable volumes come first, then the exchange folders
    Combo1->setCurrentIndex(m_disks.empty() ? -1 : 0);
    return true;
}

void FddSaveDialog::reject() {
    if (!m_busy)
        QDialog::reject();
}

void FddSaveDialog::runSave(const Save &s) {
    const int chosen = Combo1->currentIndex();
    if (chosen < 0 || chosen >= int(m_disks.size())) {
        // nothing dumped or packed for a save that has nowhere to go
        MsgBox::show(u("保存先ドライブ名不正()"), MsgBox::Icon::Exclamation);
        return;
    }
    const Drives::Disk disk = m_disks[size_t(chosen)];
    m_busy = true;
    // nothing the user changes now would reach this save
    Combo1->setEnabled(false);
    for (QWidget *w : m_inputs)
        w->setEnabled(false);
    m_statusIdle = Label6->text();
    const bool statusShown = Label6->isVisible();
    QString text, archive;
    bool archiveBefore = false;   // one of that name was there before this save
    bool packed = false, saved = false;
    try {
        const QString work = Fdd::workFolder();
        text = work + u'/' + s.textName;
        archive = work + u'/' + s.base + QStringLiteral(".lzh");
        archiveBefore = QFileInfo::exists(archive);
        QString dumpFault, packFault;
        MsgBox::Icon dumpIcon = MsgBox::Icon::None;
        {
            // up until the archive is made, so that nothing stale shows meanwhile
            DlgMsg progress(this);
            Repaint::shown(&progress);
            const QString design = progress.Label1->text();
            QElapsedTimer shown;
            QByteArray bytes;
            try {
                bytes = s.dump([&](int step, int done, int rows) {
                    if (done == 0) {
                        progress.Label1->setText(design + u("　　") + s.stepText(step));
                        if (rows > 0)
                            progress.PrBar1->setMaximum(rows);
                        progress.PrBar1->setValue(0);
                        progress.PrBar1->setVisible(true);
                        QApplication::processEvents();
                        shown.start();
                        return;
                    }
                    // a bar moved and drawn every row would cost more than the dump
                    if (shown.elapsed() >= 50 || done == rows) {
                        progress.PrBar1->setValue(done);
                        QApplication::processEvents();
                        shown.start();
                    }
                });
            } catch (const QrtError &e) {
                dumpFault = e.description();
                // a table that cannot be read is told as such; a row that cannot be written by its own words
                dumpIcon = e.number() == QrtError::NoTable ? MsgBox::Icon::Critical : MsgBox::Icon::None;
            }
            if (dumpFault.isEmpty()) {
                QFile file(text);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
                    !file.flush())
                    throw QrtError(Drives::Other, ErrorText::file(text, QStringLiteral("に書き込めません"), file), QStringLiteral("FDD保存"));
                file.close();
                try {
                    Lzh::pack(text, archive, Fdd::MaxTextBytes);
                    packed = true;
                } catch (const QrtError &e) {
                    packFault = e.description();
                }
            }
        }
        if (!dumpFault.isEmpty()) {
            MsgBox::show(dumpFault, dumpIcon);
        } else if (!packed) {
            MsgBox::show(u("ファイルの圧縮中にエラーが発生しました。\n") + packFault);
            MsgBox::show(u("圧縮処理に異常が発生しました。最初からやり直してください"), MsgBox::Icon::None,
                         MsgBox::Buttons::Ok, Title);
        } else {
            const Fdd::CopyResult r = Fdd::File_Copy(archive, disk, Fdd::PartSize, s.format, [this](bool writing) {
                Label6->setText(writing ? u("ＦＤＤ書込み中") : m_statusIdle);
                Label6->setVisible(writing);
            });
            if (r == Fdd::CopyResult::Failed) {
                MsgBox::show(u("保存処理中に異常が発生しました。最初からやり直してください"), MsgBox::Icon::None,
                             MsgBox::Buttons::Ok, Title);
            } else {
                saved = true;
            }
        }
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
    // Whichever way the save ended, what it made in the work folder goes
    // before the command gives its lock back: a text that filled the disk
    // would keep the lock's own release from being written. An archive this
    // save did not touch (the pack failed) stays as it was.
    if (!text.isEmpty())
        QFile::remove(text);
    if (!archive.isEmpty() && (saved ? s.removeArchive : packed || !archiveBefore))
        QFile::remove(archive);
    Label6->setText(m_statusIdle);
    Label6->setVisible(statusShown);
    m_busy = false;
    accept();
}
