#pragma once
#include <QString>

// Secrets of the current user. protect() encrypts a value with a key kept in
// a 0600 file of the user; unprotect() of a value not in the protected form
// gives the value itself.
namespace Protect {
QString protect(const QString &plain);
QString unprotect(const QString &stored);
bool isProtected(const QString &stored);

// Login passwords: a salted one-way hash (argon2id). verify() accepts a
// stored value that is not a hash by exact comparison.
QString hashPassword(const QString &plain);
bool isHash(const QString &stored);
bool verifyPassword(const QString &typed, const QString &stored);
}
