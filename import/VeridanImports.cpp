/*
 * Brings VERIDAN breakdowns into the main database from a server project, a version-2 file or a
 * text file. Each entry point hands importRecords a reader that returns a default project name and
 * the records; importRecords runs it, lets F_QRT取込::ask fill in the target and then writes. The
 * resulting Outcome decides what the caller reports. The registered menu command opens the
 * chooser, which calls Veridan_In for the project picked.
 */
#include "import/VeridanImports.h"
#include "core/Commands.h"
#include "core/M_DB_Open.h"
#include "core/MainList.h"
#include "import/F_QRT取込.h"
#include "import/ImportCommands.h"
#include "import/M_VERIDAN取込.h"
#include "import/TakeoffChooser.h"
#include "platform/Jet.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/ServerSource.h"
#include "platform/Utf8.h"
#include "platform/WaitCursor.h"

#include <QFileInfo>
#include <functional>

namespace {
void noData() { MsgBox::show(Veridan::NoData, MsgBox::Icon::Information, MsgBox::Buttons::Ok, MsgBox::AppTitle); }

void failed(const QrtError &e) {
    MsgBox::show(u(" ") + e.description(), MsgBox::Icon::Critical, MsgBox::Buttons::Ok, MsgBox::AppTitle);
}

// Stopped means the user has already been told why, Cancelled that nothing was shown. Veridan_In
// needs the difference; the file imports treat both as false.
enum class Outcome { Cancelled, Written, Stopped };

// What a source gives: the default project name and the kept records.
struct Source {
    QString name;
    std::vector<Veridan::Record> records;
};

// The common road: the source read and checked whole, the target dialog,
// the write. Failures and an empty source are shown. `written`: the
// target's number.
Outcome importRecords(const std::function<Source()> &read, const QString &from, QWidget *parent,
                      QString *written = nullptr) {
    Source source;
    try {
        // Lives inside the try block, so the wait cursor is gone before the catch shows its
        // message or the target dialog opens.
        WaitCursor wait;
        source = read();
    } catch (const QrtError &e) {
        // A reader reports the user's own cancelling as this error number, which ends the import
        // without a message.
        if (e.number() == QrtError::Cancel)
            return Outcome::Cancelled;
        failed(e);
        return Outcome::Stopped;
    }
    if (source.records.empty()) {
        noData();
        return Outcome::Stopped;
    }
    Import::Target t;
    const auto answer = F_QRT取込::ask(Import::Kind::UN, source.name, t, parent);
    if (answer == F_QRT取込::Cancelled)
        return Outcome::Cancelled;
    if (answer != F_QRT取込::Accepted)
        return Outcome::Stopped;   // the dialog has shown why
    try {
        WaitCursor wait;
        Veridan::Veridan_Write(dbData(), source.records, t, from);
    } catch (const QrtError &e) {
        failed(e);
        return Outcome::Stopped;
    }
    // Filled in only after the write succeeded, so a caller may use it for Written alone.
    if (written)
        *written = t.kojiNo;
    return Outcome::Written;
}

// 外部入力 › VERIDAN取込 › Ver.3ﾃﾞｰﾀ: the chooser, holding the lock of kind 12 meanwhile.
const bool registered = Commands::add({{QStringLiteral("OutIn_C_3")}, Right::None, Haita::External, [](MainList &list) {
    // The importer needs the dialog as parent of its messages, but is built before the dialog
    // exists. It captures this pointer by reference, and the pointer is set before exec can run
    // the importer.
    TakeoffChooser *self = nullptr;
    TakeoffChooser w(
        TakeoffChooser::Program::UN, TakeoffServer::veridanVersion(),
        [&](const TakeoffServer::Source &src, const QString &name) { return Veridan_In(src, name, self); },
        list.window());
    self = &w;
    Modal::exec(w);
}});
}  // namespace

bool Veridan_In(const TakeoffServer::Source &source, const QString &project, QWidget *parent) {
    QString target;
    const Outcome o = importRecords(
        [&] {
            ServerSource src(source.server, source.database, source.password);
            return Source{project, Veridan::fromSource(src)};
        },
        Veridan::SourceTable, parent, &target);
    // Only a cancelled target dialog keeps the chooser open. Stopped returns true like Written,
    // but without the closing message and the refresh of the main list.
    if (o == Outcome::Cancelled)
        return false;
    if (o == Outcome::Written) {
        MsgBox::show(u("終了しました。"), MsgBox::Icon::Information);
        MainList::showProjectChanged(target);
    }
    return true;
}

bool Veridan2_In(const QString &path, QWidget *parent) {
    return importRecords(
               [&] {
                   // No source means that reading was given up: the Cancel error carries that out
                   // of the reader, and its empty text is never shown. Otherwise "A.1.ud2"
                   // proposes the project name "A.1".
                   std::optional<JetSource> src = readVer2File(path, parent);
                   if (!src)
                       throw QrtError(QrtError::Cancel, QString());
                   // the file's name less its extension names the project
                   return Source{QFileInfo(path).completeBaseName(), Veridan::fromSource(*src)};
               },
               Veridan::SourceTable, parent) == Outcome::Written;
}

bool Veridan_Txt_Read(const QString &path, QWidget *parent) {
    // The file's own name is passed on as the origin of the records, where the other two imports
    // pass Veridan::SourceTable.
    return importRecords(
               [&] {
                   Veridan::TextFile f = Veridan::readTextFile(path);
                   return Source{f.name, std::move(f.records)};
               },
               QFileInfo(path).fileName(), parent) == Outcome::Written;
}
