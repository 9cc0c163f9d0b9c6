#pragma once
// An advisory lock on a file, held by this process until it lets go or ends: the kernel drops
// it however the process ends.
#include <QString>

namespace text {

// Locks the file at path (made when missing), unless a running program holds it; the lock is on
// the file that is at path now, not on one another program removed meanwhile. The descriptor,
// or -1 (why telling the reason) when it is held elsewhere or cannot be taken.
int lockFile(const QString &path, QString *why = nullptr);
// Removes the lock file while it is still held, so that nobody takes a lock on a file on its
// way out, then lets it go.
void dropLock(const QString &path, int fd);

}  // namespace text
