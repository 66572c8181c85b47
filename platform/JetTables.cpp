/*
 * Turns the tables, or the error that refused the file, into one run of bytes and back. The first
 * byte tells which: 0 for tables, 1 for an error. Nothing in the bytes describes their layout, so
 * encode and decode must write and read the same fields in the same order and widths. A reader's
 * error gets through only when the reader exits with 0, since readApart looks at the exit status
 * before it decodes.
 */
#include "platform/JetTables.h"
#include "platform/QrtError.h"

#include <QDataStream>
#include <QFileInfo>

namespace Jet {

namespace {
// These values travel in the bytes, so both programs must be built with the same ones.
enum Tag : quint8 { Null, Bool, Integer, Real, Text };
using Stored = SourceDb::Stored;
}  // namespace

void damaged(const QString &path, const QString &cause) {
    throw QrtError(QrtError::BadFile, QStringLiteral("ファイル '%1' は壊れています（%2）。取り込めません。")
                                          .arg(QFileInfo(path).fileName(), cause));
}

QByteArray encode(const QList<Table> &tables) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << quint8(0) << qint32(tables.size());
    for (const Table &t : tables) {
        s << t.name << *t.columns << qint32(t.kinds.size());
        for (Stored k : t.kinds)
            s << quint8(k);
        s << qint32(t.rows.size());
        // No cell count is sent: a row must hold one value for each column, or all that follows is
        // read shifted. The row (7, Null) takes ten bytes: tag 2, eight for the number, tag 0.
        for (const QVariantList &row : t.rows)
            for (const QVariant &v : row) {
                switch (v.typeId()) {
                case QMetaType::Bool: s << quint8(Bool) << v.toBool(); break;
                case QMetaType::LongLong: s << quint8(Integer) << v.toLongLong(); break;
                case QMetaType::Double: s << quint8(Real) << v.toDouble(); break;
                case QMetaType::QString: s << quint8(Text) << v.toString(); break;
                // Any other type, a plain int too, arrives as Null.
                default: s << quint8(Null); break;
                }
            }
    }
    return out;
}

QByteArray encode(const QrtError &e) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << quint8(1) << qint64(e.number()) << e.description();
    return out;
}

bool decode(const QByteArray &bytes, QList<Table> *tables) {
    QDataStream s(bytes);
    quint8 status = 0;
    s >> status;
    if (status == 1) {
        qint64 number = 0;
        QString description;
        s >> number >> description;
        if (s.status() != QDataStream::Ok)
            return false;
        throw QrtError(long(number), description);
    }
    qint32 count = 0;
    s >> count;
    for (qint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        Table t;
        QStringList columns;
        qint32 kinds = 0, rows = 0;
        s >> t.name >> columns >> kinds;
        if (kinds != columns.size())
            return false;
        for (qint32 k = 0; k < kinds; ++k) {
            quint8 kind = 0;
            s >> kind;
            t.kinds << Stored(kind);
        }
        t.columns = QSharedPointer<const QStringList>::create(columns);
        s >> rows;
        // Bytes cut short stop the loop here, however many rows were announced.
        for (qint32 r = 0; r < rows && s.status() == QDataStream::Ok; ++r) {
            QVariantList row;
            row.reserve(kinds);
            for (qint32 c = 0; c < kinds; ++c) {
                quint8 tag = Null;
                s >> tag;
                switch (tag) {
                case Bool: { bool b = false; s >> b; row << QVariant(b); break; }
                case Integer: { qint64 n = 0; s >> n; row << QVariant(qlonglong(n)); break; }
                case Real: { double d = 0; s >> d; row << QVariant(d); break; }
                case Text: { QString text; s >> text; row << QVariant(text); break; }
                default: row << QVariant(); break;
                }
            }
            t.rows << row;
        }
        *tables << t;
    }
    // The count matches only if the list came in empty; after false it may hold some tables.
    return s.status() == QDataStream::Ok && s.atEnd() && tables->size() == count;
}

}  // namespace Jet
