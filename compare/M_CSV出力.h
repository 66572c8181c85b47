#pragma once
#include <QString>
#include <QStringList>
#include <vector>

struct Comparison;

// The comparison as a CSV table, read from its sheet model as the window
// shows it: figures rounded to the digits of their row or column and
// written in plain decimals, texts as they stand.
std::vector<QStringList> Hikaku_CSV_Table(const Comparison &c);
// One CSV line: every value in double quotes, inner quotes doubled, so a
// name holding a quote cannot shift the columns.
QString csvLine(const QStringList &values);
// Writes the table to `path` in CP932, every line ending in CR LF: to a
// temporary file that then replaces the old one, so a failed write leaves
// the old file as it was. Throws QrtError, before anything is written,
// for a text that CP932 cannot hold.
void Hikaku_CSV_Out(const Comparison &c, const QString &path);
// The default file name of a comparison kind.
QString csvDefaultName(int kind);
