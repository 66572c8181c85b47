#pragma once
// LZH archives. Packing is our own lh5 encoder (level-1 headers, MS-DOS
// attributes, CP932 names, CRC-16); so is the reader, which takes the
// methods lh0, lz4, lh5, lh6, lh7 (and lhd folders) and header levels 0 to 3.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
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

// Whether the bytes begin with an archive's first header (its method and
// header level); HeaderBytes of the file are enough to tell.
constexpr qint64 HeaderBytes = 21;
bool startsArchive(const QByteArray &head);
// A byte count as the messages show it: 1,400,000.
QString sizeText(qint64 n);

// Every reader below checks the whole archive (headers, methods, CRCs, the
// end mark) before it returns or writes anything, and throws QrtError
// (BadFile for a damaged, foreign or hostile archive) otherwise. Entries
// are taken without their folder parts: folder entries are passed over;
// links, names that are absolute or climb out with "..", and an entry that
// declares or decodes to more than `maxEntry` bytes refuse the archive.
// An entry is never held whole in memory but by read().

// Every file entry with its bytes (small archives only: tests, tools).
std::vector<Entry> read(const QByteArray &archive, qint64 maxEntry);

struct Info {
    QString name;          // as stored
    QDateTime modified;
    qint64 size = 0;
};
// The file entries of an archive file, in order; together at most
// `maxTotal` bytes, as their headers give them.
std::vector<Info> list(const QString &archive, qint64 maxEntry, qint64 maxTotal);

// Packs `file` into `archive` under its file name; an entry of that name
// already in the archive is replaced, other entries are kept. Written
// through a temporary file, so a failure leaves the old archive.
void pack(const QString &file, const QString &archive, qint64 maxEntry);

// Writes the entry whose base name is `name` (case-insensitive) to
// `folder`/`name`, decoded straight to the file. Throws QrtError when the
// archive is damaged or holds no such entry.
void extractOne(const QString &archive, const QString &name, const QString &folder, qint64 maxEntry);

// The bytes of the entry whose base name is `name` (case-insensitive), for
// a text that is read whole anyway; at most `maxEntry` bytes. Throws
// QrtError when the archive is damaged or holds no such entry.
QByteArray readOne(const QString &archive, const QString &name, qint64 maxEntry);

// Hands the bytes of the entry whose base name is `name` (case-insensitive)
// on as they are decoded, before the rest of the archive is checked:
// `begin(size)` once, then `take(bytes, n)` in order. The caller trusts
// nothing it got until this returns, and drops it all when it throws
// (QrtError: the archive is damaged, holds no such entry, or holds it
// twice). At most `maxEntry` bytes.
void streamOne(const QString &archive, const QString &name, qint64 maxEntry, const std::function<void(qint64)> &begin,
               const std::function<void(const char *, size_t)> &take);

// Writes every file entry that `fit(baseName)` accepts to `folder` under its
// base name (a later entry of a name replaces an earlier one), each decoded
// straight to its file, at most `maxTotal` bytes in all; the files take their
// names only once the whole archive has passed. Returns what was written.
std::vector<Info> extractAll(const QString &archive, const QString &folder, qint64 maxEntry, qint64 maxTotal,
                             const std::function<bool(const QString &)> &fit);

}  // namespace Lzh
