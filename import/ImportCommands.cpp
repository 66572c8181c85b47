/*
 * Registers the file import commands of the menu and runs the version-2 imports. A command lets
 * the user choose a file and hands its path to an import function; on true it reports the end and
 * refreshes the project's row. The version-2 functions read the source file first, then ask for
 * the target with a name taken from that source, and only then write to the database. A cancel at
 * any of these stages returns before anything is written.
 */
#include "import/ImportCommands.h"
#include "core/AppState.h"
#include "core/Commands.h"
#include "core/MainList.h"
#include "core/M_DB_Open.h"
#include "core/ProgressWindow.h"
#include "import/F_QRT取込.h"
#include "import/M_QRT取込.h"
#include "import/VeridanImports.h"
#include "platform/FileDialogs.h"
#include "platform/Jet.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Utf8.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
// A menu command of a file import: pick the file, import, and on true the
// end message and the target project's row (the target dialog left its
// number in New_KojiNO).
Command fileCommand(const char *trigger, const char *title, const char *filter, const char *folder,
                    bool (*in)(const QString &, QWidget *)) {
    // The lambda outlives this call and holds copies of the bare pointers, so the arguments must
    // be string literals or live as long as the program.
    return {{u(trigger)}, Right::None, Haita::External, [=](MainList &list) {
                const QString path = chooseImportFile(list.window(), u(title), u(filter), u(folder));
                if (path.isEmpty())
                    return;
                if (in(path, list.window())) {
                    MsgBox::show(u("終了しました。"), MsgBox::Icon::Information);
                    list.projectChanged(G().New_KojiNO);
                }
            }};
}

// The variable exists so that the commands are added during static initialization. The chain stops
// at the first add that returns false, leaving the later commands unregistered.
const bool registered =
    Commands::add(fileCommand("OutIn_R_2", "RC Ver2取り込み", "Ver.2 ﾃﾞｰﾀ形式のﾌｧｲﾙ(*.R22)|*.R22", "QRT2/RC/DATA", RC2_In))
    && Commands::add(fileCommand("OutIn_u_2", "鉄骨取込", "Ver.2 ﾃﾞｰﾀ形式のﾌｧｲﾙ(*.SD2)|*.SD2", "QRT2/ST/DATA", ST2_In))
    && Commands::add(fileCommand("OutIn_f_2", "Fn Ver2取り込み", "Ver.2 ﾃﾞｰﾀ形式のﾌｧｲﾙ(*.FD2)|*.FD2", "QRT2/FN/DATA", FN2_In))
    && Commands::add(fileCommand("OutIn_C_2", "VERIDAN Ver2取り込み", "Ver.2 ﾃﾞｰﾀ形式のﾌｧｲﾙ(*.ud2)|*.ud2", "QRT2/UN/DATA",
                                 Veridan2_In))
    && Commands::add(fileCommand("In_Veridan_Txt", "Veridan Txt入力", "TXT|*.TXT", "", Veridan_Txt_Read));
}  // namespace

QString chooseImportFile(QWidget *parent, const QString &title, const QString &filter, const QString &startFolder) {
    // "*.R22" gives ".R22"; the name's last four characters are compared
    // without regard to case (the dialog lists "a.ud2" and "A.UD2" alike)
    const QString ext = filter.section(QLatin1Char('|'), 1, 1).trimmed().mid(1);
    const QString start = QDir::home().filePath(startFolder);
    QString folder = QFileInfo(start).isDir() ? start : QDir::homePath();
    // Each refusal shows its message and opens a fresh dialog; the loop ends only with a cancel or
    // an acceptable file.
    for (;;) {
        QFileDialog dlg(parent, title, folder, qtFileFilter(filter));
        dlg.setObjectName(QStringLiteral("CommonDialog1"));
        // any name is taken back, so that a missing file gets our message
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        // ReadOnly keeps the user from renaming, deleting or creating anything from within the
        // dialog.
        dlg.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
        prepareFileDialog(dlg);
        // The list is tested too, because first() below needs at least one entry.
        const bool chosen = Modal::exec(dlg) == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
        if (parent)
            parent->activateWindow();
        if (!chosen)
            return QString();
        const QFileInfo fi(dlg.selectedFiles().first());
        // Remembered before the checks, so after a refusal the dialog reopens in the folder the
        // user had reached.
        folder = fi.absolutePath();
        // Also true for a folder, which AnyFile lets through.
        if (!fi.isFile())
            MsgBox::show(u("選択されたファイルは存在しません。フォルダを確認して下さい。"));
        else if (fi.fileName().right(4).compare(ext, Qt::CaseInsensitive) != 0)
            MsgBox::show(u("拡張子が<%1>のファイルを選択してください。").arg(ext));
        else
            return fi.absoluteFilePath();
    }
}

std::optional<JetSource> readVer2File(const QString &path, QWidget *parent) {
    // Lives until the function returns, so the window stays open for the whole read.
    ProgressWindow progress(parent, u("読込中"), ProgressWindow::Cancel);
    std::optional<JetSource> src;
    try {
        // The source is built in place. If its constructor throws, src remains empty, and that
        // empty value is what tells the caller of a cancel.
        src.emplace(path);
    } catch (const QrtError &e) {
        // Only the cancel is swallowed; other errors go on to the caller.
        if (e.number() != QrtError::Cancel)
            throw;
    }
    return src;
}

bool RC2_In(const QString &path, QWidget *parent) {
    std::optional<JetSource> src = readVer2File(path, parent);
    if (!src)
        return false;
    Import::Target t;
    // Cancelled and Failed end alike here, since the dialog has already shown the error behind a
    // Failed.
    if (F_QRT取込::ask(Import::Kind::RC2, RC2_DefaultName(*src), t, parent) != F_QRT取込::Accepted)
        return false;
    // An error thrown here passes through, so true is reached only after the import has returned
    // normally.
    RC2_Import(dbData(), *src, t);
    return true;
}

bool ST2_In(const QString &path, QWidget *parent) {
    std::optional<JetSource> src = readVer2File(path, parent);
    if (!src)
        return false;
    Import::Target t;
    // The ST kind also selects the questions: overview, floors and the steel data are each asked
    // about when the project has them.
    if (F_QRT取込::ask(Import::Kind::ST, ST2_DefaultName(*src), t, parent) != F_QRT取込::Accepted)
        return false;
    ST2_Import(dbData(), *src, t);
    return true;
}

bool FN2_In(const QString &path, QWidget *parent) {
    std::optional<JetSource> src = readVer2File(path, parent);
    if (!src)
        return false;
    const QString name = FN2_SourceName(*src, nullptr);
    Import::Target t;
    // an empty overview table leaves the name box as it was (empty)
    if (F_QRT取込::ask(Import::Kind::FN, name, t, parent) != F_QRT取込::Accepted)
        return false;
    // Gets the name read from the source, not the one the user may have typed; that one travels in
    // t.
    FN2_Import(dbData(), *src, t, name);
    MsgBox::show(u("QRT FN取り込みが終了しました."), MsgBox::Icon::Information);
    // The row is refreshed here because the false below makes the menu command skip both its own
    // end message and its refresh.
    MainList::showProjectChanged(t.kojiNo);
    return false;
}
