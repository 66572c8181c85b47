#pragma once
// LZH archives. Packing is our own lh5 encoder (level-1 headers, MS-DOS
// attributes, CP932 names, CRC-16); reading goes through libarchive, which
// takes the methods lh0, lh5, lh6, lh7 and header levels 0 to 2.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace Lzh {

// The lh5 stream of `data` (no header).
QByteArray compress(const QByteArray &data);
// CRC-16 (polynomial 0xA001, reflected, start 0) as the archive stores it.
quint16 crc16(const QByteArray &data, quint16 crc = 0);

struct Entry {
    QString name;          // as stored (CP932 decoded)
    QByteArray data;
    QDateTime modified;
};

// An entry's name without its folders ("/" or "\\" before it).
QString baseName(const QString &name);

// A whole archive of the given entries: lh5, or lh0 where packing does
// not make an entry smaller. Throws QrtError for a name CP932 cannot hold.
QByteArray build(const std::vector<Entry> &entries);

// Reads and checks every entry of an archive (headers, methods, CRCs)
// before returning any; throws QrtError with a description otherwise.
// Entries whose name is absolute or climbs out with ".." are refused.
std::vector<Entry> read(const QByteArray &archive);

// Packs `file` into `archive` under its file name; an entry of that name
// already in the archive is replaced, other entries are kept. Written
// through a temporary file, so a failure leaves the old archive.
void pack(const QString &file, const QString &archive);

// Checks the whole archive, then writes the entry whose base name is
// `name` (case-insensitive) to `folder`/`name`. Throws QrtError when the
// archive is damaged or holds no such entry.
void extractOne(const QString &archive, const QString &name, const QString &folder);

}  // namespace Lzh
