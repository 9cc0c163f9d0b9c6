#include "player/SourceResolver.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace source {

namespace {

// A .ram is a short list of addresses; anything longer is not one.
constexpr qint64 kRamMaxBytes = 64 * 1024;
constexpr int kRamMaxDepth = 3;

bool hasScheme(const QString &s)
{
    // "scheme://..." with a plain scheme name; a local path never starts so.
    const qsizetype i = s.indexOf(QStringLiteral("://"));
    if (i <= 0)
        return false;
    for (qsizetype k = 0; k < i; ++k) {
        const QChar ch = s.at(k);
        if (!(ch.isLetterOrNumber() || ch == QLatin1Char('+') || ch == QLatin1Char('-') || ch == QLatin1Char('.')))
            return false;
    }
    return true;
}

bool isRamName(const QString &path) { return path.endsWith(QStringLiteral(".ram"), Qt::CaseInsensitive); }

}  // namespace

QString readRam(const QString &path, int depth)
{
    const QFileInfo fi(path);
    if (!fi.isFile() || depth > kRamMaxDepth)
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.read(kRamMaxBytes);
    const QString text = QString::fromUtf8(bytes);
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]"));
    for (const QString &raw : text.split(lineEnd, Qt::SkipEmptyParts)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line == QStringLiteral("--stop--"))
            break;
        QString target;
        if (line.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
            target = QUrl(line, QUrl::TolerantMode).toLocalFile();
            if (target.isEmpty())
                return {};
        } else if (hasScheme(line)) {
            return line;   // a stream
        } else {
            target = line;
        }
        // A name is relative to the playlist's folder, never to where the program runs (nor one
        // of Qt's resources, which a leading ':' would otherwise mean).
        if (!target.startsWith(QLatin1Char('/')))
            target = fi.absolutePath() + QLatin1Char('/') + target;
        if (QFileInfo(target).isDir())
            return {};
        if (isRamName(target))
            return readRam(target, depth + 1);
        return target;
    }
    return {};
}

QString resolve(const QString &url)
{
    if (url.isEmpty())
        return {};
    QString path;
    if (url.startsWith(QStringLiteral("file://"), Qt::CaseInsensitive))
        path = url.mid(7);   // the path as it was put; the engine would percent-decode a file URL
    else if (hasScheme(url))
        return url;
    else
        path = url;
    if (path.isEmpty())
        return {};
    const QFileInfo fi(path);
    const QString abs = fi.isAbsolute() ? path : fi.absoluteFilePath();
    if (QFileInfo(abs).isDir())
        return {};
    if (isRamName(abs))
        return readRam(abs);
    return abs;
}

}  // namespace source
