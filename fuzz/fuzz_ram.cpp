// RealAudio metafiles (.ram): whatever a playlist holds, the source it resolves to is something
// the playlist (or a playlist it names) names, and never a folder or another playlist; or nothing.
#include "FuzzSupport.h"
#include "player/SourceResolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

namespace {

QTemporaryDir *dir;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    fuzz::check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(),
                "scratch file written", path);
}

// Everything a line of a playlist could stand for: the text itself (a stream, an absolute
// path), a name in the playlist's folder, or a file address.
void addNames(const QString &folder, const QByteArray &bytes, QSet<QString> &names)
{
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]"));
    for (const QString &raw : QString::fromUtf8(bytes).split(lineEnd, Qt::SkipEmptyParts)) {
        const QString line = raw.trimmed();
        names << line << folder + QLatin1Char('/') + line;
        const QString local = QUrl(line, QUrl::TolerantMode).toLocalFile();
        if (!local.isEmpty())
            names << local << folder + QLatin1Char('/') + local;
    }
}

bool isRamName(const QString &s) { return s.endsWith(QStringLiteral(".ram"), Qt::CaseInsensitive); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt();
    dir = fuzz::scratchDir();
    fuzz::check(dir->isValid(), "scratch folder");
    // What a playlist may name in its folder: a file, a folder, another playlist.
    writeFile(dir->path() + QStringLiteral("/a.mp3"), "not really audio");
    QDir(dir->path()).mkpath(QStringLiteral("sub.mp3"));
    writeFile(dir->path() + QStringLiteral("/inner.ram"), "a.mp3\r\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString folder = dir->path();
    const QString list = folder + QStringLiteral("/list.ram");
    writeFile(list, bytes);

    const QString got = source::resolve(QStringLiteral("file://") + list);
    fuzz::check(got == source::readRam(list), "a .ram put as a source resolves to its entry", got);
    if (got.isEmpty())
        return 0;

    QSet<QString> names;
    addNames(folder, bytes, names);
    addNames(folder, "a.mp3\r\n", names);   // inner.ram
    const QString detail = QStringLiteral("got=\"%1\" list=\"%2\"").arg(fuzz::dump(got), fuzz::dump(QString::fromUtf8(bytes)));
    fuzz::check(names.contains(got), "the source is named in the playlist", detail);
    if (got.startsWith(QLatin1Char('/'))) {
        fuzz::check(!QFileInfo(got).isDir(), "a folder is never the source", detail);
        fuzz::check(!isRamName(got), "a playlist is followed, never handed over", detail);
    } else {
        fuzz::check(got.contains(QStringLiteral("://")) && !got.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive),
                    "a source that is no absolute path is a stream address", detail);
    }
    return 0;
}
