#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Shift-JIS (code page 932) through iconv. Byte positions are 1-based, as
// the byte-wise text routines count them.
namespace Sjis {
QByteArray encode(const QString &text);          // unmappable characters become '?'
QString decode(const QByteArray &bytes);         // an invalid byte becomes one replacement character
// Whether every character of the text has a CP932 code of its own (no '?').
bool encodable(const QString &text);
// Encodes only text that CP932 holds whole: false (out untouched) at the
// first character it does not.
bool encodeStrict(const QString &text, QByteArray *out);
// Decodes only valid CP932: false (out untouched) at the first byte that is not.
bool decodeStrict(const QByteArray &bytes, QString *out);
int lenB(const QString &text);
QString midB(const QString &text, int start, int length);  // length < 0: to the end
QString leftB(const QString &text, int bytes);
QString rightB(const QString &text, int bytes);
// At most `bytes` bytes, one byte fewer when the cut would split a double-byte character.
QString cutB(const QString &text, int bytes);

// CP932 text files with CR LF line ends.
// The lines of a text's bytes, without their ends (LF, or CR LF).
QList<QByteArray> splitLines(const QByteArray &data);
QStringList readLines(const QString &path);      // throws QrtError when the file cannot be read
void writeLines(const QString &path, const QStringList &lines);  // throws QrtError
}
