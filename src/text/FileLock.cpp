/*
 * Takes and releases an exclusive, non-blocking flock on a lock file. lockFile tries up to five
 * times when the path was removed or replaced between open and lock. It returns the descriptor
 * only when fstat and stat agree on device and inode.
 */
#include "text/FileLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace text {

int lockFile(const QString &path, QString *why)
{
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (why)
                *why = QString::fromLocal8Bit(std::strerror(errno));
            return -1;
        }
        // LOCK_NB makes a lock held by another process fail at once instead of waiting.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (why)
                *why = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return -1;
        }
        struct stat held {}, there {};
        if (::fstat(fd, &held) == 0 && ::stat(native.constData(), &there) == 0 && held.st_dev == there.st_dev
            && held.st_ino == there.st_ino)
            return fd;
        ::close(fd);   // removed or replaced meanwhile: try the file that is there now
    }
    if (why)
        *why = QStringLiteral("lock file keeps changing");
    return -1;
}

void dropLock(const QString &path, int fd)
{
    QFile::remove(path);
    ::close(fd);
}

}  // namespace text
