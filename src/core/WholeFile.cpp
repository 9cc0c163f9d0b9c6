#include "core/WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace core {

bool writeWholeFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    // Root may write anywhere; the owner's write bit still says whether the file may change.
    if (target.exists() && !(target.permissions() & QFileDevice::WriteOwner))
        return false;
    const QFileInfo dir(target.absolutePath());
    if (dir.exists() && !(dir.permissions() & QFileDevice::WriteOwner))
        return false;
    if (!dir.exists() && !QDir().mkpath(dir.absoluteFilePath()))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

}  // namespace core
