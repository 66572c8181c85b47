#pragma once
// Reading the two archive texts back: every line checked against its
// layout before anything is written, then the project replaced (or the
// masters overwritten) in one transaction.
#include "archive/M_FDD関係.h"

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

// Checks the whole text (line ends, CP932, field counts, tags, numbers,
// widths, one construction number) and returns its records; throws
// QrtError naming the line at the first fault.
struct ProjectFile {
    QString kojiNo;
    std::vector<Record> records;
};
ProjectFile readProject(const QByteArray &bytes);
std::vector<Record> readMasters(const QByteArray &bytes);

// Made when a load starts writing and kept until the write ends: the
// caller's progress display, which the write's steps (Busy) reach.
using WriteWatch = std::function<std::shared_ptr<void>()>;

// Loads a checked text: asks the overwrite question, then replaces the
// project (or writes the masters) in one transaction and shows the end
// message. Returns false when the user cancelled. Throws QrtError for a
// faulty file or a refused write; the database is then unchanged.
// `loaded`: the number of the project written, if one was.
bool CSV_IN(Db &db, const QString &path, const WriteWatch &whileWriting = {}, QString *loaded = nullptr);
bool CSV_MST_IN(Db &db, const QString &path);

}  // namespace Fdd
