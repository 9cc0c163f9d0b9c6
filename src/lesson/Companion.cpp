#include "lesson/Companion.h"

#include "lesson/Readers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cmath>

namespace lesson {

namespace {

const char *const kExtensions[] = {".lrc", ".srt", ".vtt"};

// The text of a transcript: a byte-order mark settles it, else UTF-8 when the bytes are valid
// UTF-8, else GB18030 (files made on Simplified-Chinese Windows). nullopt for binary bytes.
std::optional<QString> decode(const QByteArray &bytes)
{
    struct Mark { QByteArrayView bytes; QStringConverter::Encoding conv; };
    static const Mark marks[] = {
        {"\xEF\xBB\xBF", QStringConverter::Utf8},
        {"\xFF\xFE", QStringConverter::Utf16LE},
        {"\xFE\xFF", QStringConverter::Utf16BE},
    };
    for (const Mark &m : marks) {
        if (bytes.startsWith(m.bytes)) {
            QStringDecoder dec(m.conv, QStringConverter::Flag::Stateless);
            return QString(dec.decode(QByteArrayView(bytes).sliced(m.bytes.size())));
        }
    }
    // No text file holds a NUL byte outside UTF-16.
    if (bytes.contains('\0'))
        return std::nullopt;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString t = utf8.decode(bytes);
    if (!utf8.hasError())
        return t;
    QStringDecoder gb("GB18030", QStringConverter::Flag::Stateless);
    if (!gb.isValid())
        return t;
    return QString(gb.decode(bytes));
}

}  // namespace

QString findTimedTranscript(const QString &mediaPath)
{
    if (mediaPath.isEmpty())
        return {};
    const QFileInfo media(mediaPath);
    // The base name as the text companion's: the full name less its last extension (a name
    // that is all dots before it keeps them).
    QString base = media.fileName();
    qsizetype stem = 0;
    while (stem < base.size() && base.at(stem) == QLatin1Char('.'))
        ++stem;
    if (const qsizetype dot = base.lastIndexOf(QLatin1Char('.')); dot >= stem)
        base.truncate(dot);
    const QDir dir = media.dir();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const char *ext : kExtensions) {
        const QString exact = base + QLatin1String(ext);
        if (names.contains(exact) && QFileInfo(dir.filePath(exact)).isFile())
            return dir.filePath(exact);
        for (const QString &n : names)
            if (n.size() == exact.size() && n.startsWith(base) && n.endsWith(QLatin1String(ext), Qt::CaseInsensitive)
                && QFileInfo(dir.filePath(n)).isFile())
                return dir.filePath(n);
    }
    return {};
}

std::optional<TimedTranscript> parseTimedTranscript(const QByteArray &bytes, const QString &fileName)
{
    if (bytes.size() > kMaxTranscriptBytes)
        return std::nullopt;
    const auto text = decode(bytes);
    if (!text)
        return std::nullopt;
    TimedTranscript t;
    if (fileName.endsWith(QLatin1String(".lrc"), Qt::CaseInsensitive)) {
        t.lines = readLrc(*text);
        t.endsFromNextLine = true;
    } else if (fileName.endsWith(QLatin1String(".srt"), Qt::CaseInsensitive)) {
        t.lines = readSrt(*text);
    } else if (fileName.endsWith(QLatin1String(".vtt"), Qt::CaseInsensitive)) {
        t.lines = readVtt(*text);
    }
    if (t.lines.empty())
        return std::nullopt;
    return t;
}

std::optional<TimedTranscript> readTimedTranscript(const QString &path)
{
    QFile f(path);
    // Checked before reading: a huge file is never taken into memory.
    if (!QFileInfo(path).isFile() || f.size() > kMaxTranscriptBytes || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.read(kMaxTranscriptBytes + 1);
    return parseTimedTranscript(bytes, path);
}

Transcript fitToMedia(Transcript lines, double length)
{
    Transcript out;
    out.reserve(lines.size());
    for (Line &l : lines) {
        if (length > 0) {
            if (l.start >= length)
                continue;
            l.end = std::min(l.end, length);
        } else if (!std::isfinite(l.end)) {
            continue;
        }
        if (l.end > l.start)
            out.push_back(std::move(l));
    }
    return out;
}

}  // namespace lesson
