#pragma once
#include <QString>

// Folders and files that hold the user's settings, key and databases: only
// the user may read them.
namespace PrivateFiles {
// Creates every missing folder of `path` with mode 0700 (folders that exist
// keep their mode). False when the path cannot be made.
bool makePath(const QString &path);
// Creates a new empty file with mode 0600; false when it exists or cannot be made.
bool createFile(const QString &path);
// Sets an existing file to 0600.
void restrict(const QString &path);
// True when the owner may write it and the program may too.
bool writable(const QString &path);
}
