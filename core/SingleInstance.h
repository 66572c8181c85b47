#pragma once
#include <QLockFile>
#include <memory>

// The lock a running QRTYV holds in the user's runtime folder, so that a
// second start by the same user ends at once: the lock, or nothing when a
// running QRTYV holds it. A lock left by a program that ended without
// releasing it (killed) is taken over.
std::unique_ptr<QLockFile> takeSingleInstance();
