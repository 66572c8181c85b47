#pragma once
// Reading the two archive texts back: every line checked against its
// layout, the project replaced (or the masters overwritten) in one
// transaction, which a faulty line undoes: nothing of a faulty text stays.
#include "archive/M_FDD関係.h"
#include "platform/QrtError.h"

#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace Fdd {

struct Record {
    int kind = 0;      // index into the layouts
    int line = 0;      // 1-based
    QVariantList row;  // one value a column of the kind's table, in its order, ready to bind
                       // (Null for a column the format does not carry)
};

// Checks the whole master text (line ends, CP932, field counts, tags,
// numbers, widths) and returns its records; throws QrtError naming the line
// at the first fault.
std::vector<Record> readMasters(const QByteArray &bytes);

// Made when a load starts writing and kept until the write ends: the
// caller's progress display, which the write's steps (Busy) reach.
using WriteWatch = std::function<std::shared_ptr<void>()>;

// Loads a text: asks the overwrite question, then replaces the project (or
// writes the masters) in one transaction and shows the end message. A
// project's lines (line ends, CP932, field counts, tags, numbers, widths,
// one construction number) are checked on other threads while the rows
// checked before them are written. Returns false when the user cancelled.
// Throws QrtError for a faulty file, naming the line at the first fault, or
// a refused write; the database is then unchanged.
// `loaded`: the number of the project written, if one was.
bool CSV_IN(Db &db, const QString &path, const WriteWatch &whileWriting = {}, QString *loaded = nullptr);
bool CSV_MST_IN(Db &db, const QString &path);
// The same for a text unpacked into memory, and for the project text of an
// archive, unpacked as its lines are read: an archive that cannot be
// unpacked (BadFile: damaged, foreign or hostile) throws UnpackError.
struct UnpackError : QrtError {
    explicit UnpackError(const QrtError &e) : QrtError(e) {}
};
bool loadProjectText(Db &db, const QByteArray &text, const WriteWatch &whileWriting = {}, QString *loaded = nullptr);
bool loadProjectArchive(Db &db, const QString &archive, const WriteWatch &whileWriting = {}, QString *loaded = nullptr);
bool loadMasterText(Db &db, const QByteArray &text);

}  // namespace Fdd
