/*
 * Runs one import from a take-off server, from the target dialog to the closing message. RC_In and
 * FN_In differ in the kind, the texts and the importer they hand to serverImport, which owns the
 * source and turns a QrtError from opening or importing into message boxes. An importer reports
 * its outcome by returning or by the number of the error it throws. A failed import still returns
 * true, since false is kept for a cancelled dialog.
 */
#include "import/ServerImports.h"
#include "core/M_DB_Open.h"
#include "core/MainList.h"
#include "core/ProgressWindow.h"
#include "import/F_QRT取込.h"
#include "import/M_QRT取込DB.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/ServerSource.h"
#include "platform/Utf8.h"
#include "platform/WaitCursor.h"

#include <optional>

namespace {
// Shown as the stage that failed, then the error itself.
void stageError(const QString &stage, const QrtError &e) {
    MsgBox::show(stage, MsgBox::Icon::Critical);
    MsgBox::show(e.description(), MsgBox::Icon::Critical);
}

// An error already shown to the user.
constexpr long Shown = 0x7A02;

// The target dialog, then the source opened and imported; the stages
// report as the server imports do. False only when the dialog was cancelled.
// RC names the stage that failed; 仕上 shows the error alone.
template <typename Importer>
bool serverImport(Import::Kind kind, const TakeoffServer::Source &source, const QString &project, QWidget *parent,
                  const QString &endMessage, Importer import) {
    // For the other kind the stage text passed to fail is dropped and only the error is shown.
    const bool stages = kind == Import::Kind::RC;
    auto fail = [&](const QString &stage, const QrtError &e) {
        if (stages)
            stageError(stage, e);
        else
            MsgBox::error(e, false);
    };
    Import::Target t;
    const auto answer = F_QRT取込::ask(kind, project, t, parent);
    if (answer == F_QRT取込::Cancelled)
        return false;
    if (answer != F_QRT取込::Accepted)
        return true;   // the dialog has shown why
    // Built empty so that opening and importing can have separate try blocks, each with its own
    // stage text, while the source outlives the first one.
    std::optional<ServerSource> src;
    try {
        // Unwinding ends the wait cursor before the handler runs, so the message boxes below
        // appear without it.
        WaitCursor wait;
        src.emplace(source.server, source.database, source.password, source.folder);
    } catch (const QrtError &e) {
        fail(u("ＤＢ接続エラー"), e);
        return true;
    }
    try {
        WaitCursor wait;
        ProgressWindow progress(parent, u("取込中"));
        import(*src, t);
    } catch (const QrtError &e) {
        // NoCalculatedData is news rather than a failure, and Shown falls through every branch in
        // silence.
        if (e.number() == NoCalculatedData)
            MsgBox::show(e.description(), MsgBox::Icon::Information);
        else if (e.number() == QrtError::NoTable)
            fail(u("参照ＤＢオープンエラー"), e);
        else if (e.number() != Shown)
            fail(u("レコードエラー"), e);
        return true;
    }
    MsgBox::show(endMessage, MsgBox::Icon::Information);
    MainList::showProjectChanged(t.kojiNo);
    return true;
}
}  // namespace

bool RC_In(const TakeoffServer::Source &source, const QString &project, QWidget *parent) {
    return serverImport(Import::Kind::RC, source, project, parent, u("QRT RC取り込みが終了しました."),
                        [](SourceDb &src, const Import::Target &t) {
                            std::vector<KaiFloor> master;
                            try {
                                master = readKaiMaster(dbMaster());
                            } catch (const QrtError &e) {
                                stageError(u("現在ＤＢオープンエラー"), e);
                                // Thrown on under the number Shown so that serverImport stops
                                // without a second report; RC_Import is never reached.
                                throw QrtError(Shown, e.description());
                            }
                            RC_Import(dbData(), src, master, t);
                        });
}

bool FN_In(const TakeoffServer::Source &source, const QString &project, QWidget *parent) {
    // Capturing project by reference holds because serverImport calls the lambda before it
    // returns.
    return serverImport(Import::Kind::FN, source, project, parent, u("QRT FN取り込みが終了しました."),
                        [&](SourceDb &src, const Import::Target &t) { FN_Import(dbData(), src, t, project); });
}
