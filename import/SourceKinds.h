#pragma once
// The kinds the take-off programs' version-2 files store their columns as,
// table by table: what a damaged column definition is told apart by.
#include "platform/SourceDb.h"

#include <QString>
#include <QStringList>

namespace Import {

// QrtError::BadFile, naming the table and the column, when a column the
// import reads from a version-2 file (by name, or by position when
// `columns` is empty) is stored as another kind than those files store it:
// a damaged definition that moves every value a column over. A source
// without stored kinds (a server's tables), and columns this does not
// know, pass.
void checkStoredKinds(SourceDb &src, const QString &table, const QStringList &columns);

}  // namespace Import
