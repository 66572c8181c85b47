#pragma once
#include <QString>
#include <QVariant>

// Byte-wise text routines on the Shift-JIS (code page 932) form of texts.
// Positions count bytes from 1. A cut through a double-byte character leaves
// half of it, which comes back as one replacement character.

QString MidB_Ansi(const QString &text, int start, int length);   // negative length: no bytes
QVariant LeftB_Cut(const QVariant &text, int bytes);   // Null stays Null; a text not longer comes back unchanged
QString LeftB_Ansi(const QString &text, int bytes);
QString RightB_Ansi(const QString &text, int bytes);
QString MidB_AnsiV(const QString &text, int start);               // to the end
QString MidB_AnsiV(const QString &text, int start, int length);
int LenB_Ansi(const QString &text);
int LenB_AnsiV(const QVariant &value);                // Null and Empty count 0 bytes

// conversion 128: text to its Shift-JIS bytes (QByteArray); 64: a QByteArray
// back to text. Null gives Null. Other codes and a non-byte value for 64
// throw QrtError.
QVariant Conv_Str(const QVariant &value, const QVariant &conversion);
