/*
 * Turns secrets into text that can be stored, in two independent ways. protect() and unprotect()
 * are reversible: they use libsodium's secretbox with the key from userKey(), which is read from
 * disk on each call and created on first need. The stored text is the prefix followed by the
 * base64 of nonce, authentication tag and ciphertext. Login passwords go through hashPassword()
 * and verifyPassword() instead, which need no key file and cannot be reversed.
 */
#include "platform/Protect.h"
#include "platform/ErrorText.h"
#include "platform/PrivateFiles.h"
#include "platform/QrtError.h"
#include "platform/Settings.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <sodium.h>

namespace Protect {

namespace {
const QString Prefix = QStringLiteral("QRTYV-P1:");

void initSodium() {
    // The static runs sodium_init() once and keeps its result, so after a failure each later call
    // throws as well.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw QrtError(QrtError::General, QStringLiteral("暗号化の機能を初期化できません。"));
}

QString keyPath() { return Settings::folder() + QStringLiteral("/protect.key"); }

[[noreturn]] void badKey(const QString &text) {
    throw QrtError(QrtError::BadFile,
                   QStringLiteral("鍵ファイル「%1」").arg(QDir::toNativeSeparators(keyPath())) + text);
}

// The user's key. Only a missing key file is made: one that exists but cannot
// be read is reported and left alone, since a new key would lose for good
// every value the old one protects.
QByteArray userKey() {
    initSodium();
    const QFileInfo fi(keyPath());
    // exists() follows links and is false for a dangling one; without isSymLink() such a key would
    // count as missing and be replaced.
    if (fi.exists() || fi.isSymLink()) {
        if (!fi.isFile())
            badKey(QStringLiteral("はファイルではありません。ファイルを確認してください。"));
        QFile f(keyPath());
        if (!f.open(QIODevice::ReadOnly))
            throw QrtError(QrtError::BadFile,
                           QStringLiteral("鍵ファイル") + ErrorText::file(keyPath(), QStringLiteral("を読み込めません"), f));
        // One byte more than the key is requested so that a file that is too long is noticed: with
        // a 32-byte key it yields 33 bytes and is rejected, not silently cut.
        const QByteArray k = f.read(qint64(crypto_secretbox_KEYBYTES) + 1);
        if (k.size() != int(crypto_secretbox_KEYBYTES))
            badKey(QStringLiteral("は壊れています（%1 バイトのはずが %2 バイトです）。保存されている 'sa' のﾊﾟｽﾜｰﾄﾞは"
                                  "開けません。ファイルを確認してください。")
                       .arg(crypto_secretbox_KEYBYTES)
                       .arg(f.size()));
        return k;
    }
    QByteArray k(int(crypto_secretbox_KEYBYTES), '\0');
    randombytes_buf(k.data(), size_t(k.size()));
    // QSaveFile writes to a temporary file and renames it on commit(), so an interrupted write
    // never leaves a partial key under the real name. The folder must exist before open(), and the
    // permissions are narrowed before the key bytes are written.
    QSaveFile out(keyPath());
    bool written = PrivateFiles::makePath(Settings::folder()) && out.open(QIODevice::WriteOnly);
    if (written) {
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        written = out.write(k) == k.size() && out.commit();
    }
    if (!written)
        throw QrtError(QrtError::BadFile,
                       QStringLiteral("鍵ファイル") + ErrorText::file(keyPath(), QStringLiteral("に書き込めません"), out));
    return k;
}
}  // namespace

bool isProtected(const QString &stored) { return stored.startsWith(Prefix); }

QString protect(const QString &plain) {
    const QByteArray key = userKey();
    const QByteArray msg = plain.toUtf8();
    // The nonce takes 24 bytes and the tag 16, so a 5-byte text gives a box of 45 bytes, which is
    // 60 base64 characters after the prefix.
    QByteArray box(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + msg.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    // Each call needs a fresh nonce, since reusing one with the same key would break the
    // encryption. It is not secret and travels in front of the box because decryption needs it.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(msg.constData()),
                          size_t(msg.size()), nonce, reinterpret_cast<const unsigned char *>(key.constData()));
    return Prefix + QString::fromLatin1(box.toBase64());
}

QString unprotect(const QString &stored) {
    if (!isProtected(stored))
        return stored;
    const QByteArray box = QByteArray::fromBase64(stored.mid(Prefix.size()).toLatin1());
    const int overhead = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    // Anything shorter than nonce and tag cannot be a box, and would make the size of msg below
    // negative. Testing before userKey() also means such a value never causes a key file to be
    // created.
    if (box.size() < overhead)
        return QString();
    const QByteArray key = userKey();
    QByteArray msg(box.size() - overhead, '\0');
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(msg.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(box.size()) - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char *>(key.constData())) != 0)
        return QString();  // another user's or a damaged value: no password rather than garbage
    return QString::fromUtf8(msg);
}

QString hashPassword(const QString &plain) {
    initSodium();
    const QByteArray p = plain.toUtf8();
    // The result is a terminated ASCII string that carries its own salt and cost settings, so
    // Latin-1 keeps it intact and nothing else has to be stored beside it.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, p.constData(), size_t(p.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw QrtError(7, QStringLiteral("ﾊﾟｽﾜｰﾄﾞの処理に必要なメモリが足りません。"));
    return QString::fromLatin1(out);
}

bool isHash(const QString &stored) { return stored.startsWith(QStringLiteral("$argon2")); }

bool verifyPassword(const QString &typed, const QString &stored) {
    if (!isHash(stored))
        return typed == stored;
    initSodium();
    const QByteArray h = stored.toLatin1();
    const QByteArray p = typed.toUtf8();
    // The salt and cost are read from the stored hash, so hashes made earlier still verify if the
    // limits in hashPassword() are changed.
    return crypto_pwhash_str_verify(h.constData(), p.constData(), size_t(p.size())) == 0;
}

}  // namespace Protect
