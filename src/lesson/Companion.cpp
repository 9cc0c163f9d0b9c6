/*
 * Finds the timed transcript stored beside a recording, reads and parses it, and clips its lines
 * to the recording's length. findTimedTranscript chooses a path by extension order.
 * readTimedTranscript loads at most the size limit and passes the bytes to parseTimedTranscript,
 * which decodes them, rejects binary data and picks a reader by extension. fitToMedia clips a
 * transcript's lines to a length in seconds.
 */
#include "lesson/Companion.h"

#include "codec/EncodingMemory.h"
#include "codec/FileNames.h"
#include "codec/TextCodec.h"
#include "lesson/Readers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace lesson {

namespace {

// The order sets priority: any .lrc beats any .srt, which beats any .vtt.
const char *const kExtensions[] = {".lrc", ".srt", ".vtt"};

// No text file holds a NUL byte outside UTF-16; such bytes are no transcript.
bool binary(const QByteArray &bytes, codec::Encoding read)
{
    const codec::Encoding f = codec::family(read);
    // In UTF-16 every ASCII character carries a zero byte, so a NUL means binary only for the
    // other encoding families.
    return f != codec::Encoding::Utf16Le && f != codec::Encoding::Utf16Be && bytes.contains('\0');
}

}  // namespace

QString findTimedTranscript(const QString &mediaPath)
{
    if (mediaPath.isEmpty())
        return {};
    const QFileInfo media(mediaPath);
    // The base name as the text companion's: the full name less its last extension.
    QString base = media.fileName();
    if (const qsizetype dot = codec::extensionDot(base); dot >= 0)
        base.truncate(dot);
    const QDir dir = media.dir();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // Per extension, the exact name wins; failing that, a name of equal length whose extension
    // differs only in case is taken, so "talk.LRC" is found when "talk.lrc" is absent.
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
    // Decoding comes first because the decoded family decides whether a NUL byte is allowed.
    const codec::Decoded d = codec::decodeFile(bytes, fileName);
    if (binary(bytes, d.enc))
        return std::nullopt;
    const QString &text = d.text;
    TimedTranscript t;
    // An extension outside the three leaves the lines empty, so such a file yields nullopt.
    if (fileName.endsWith(QLatin1String(".lrc"), Qt::CaseInsensitive)) {
        t.lines = readLrc(text);
        t.endsFromNextLine = true;
    } else if (fileName.endsWith(QLatin1String(".srt"), Qt::CaseInsensitive)) {
        t.lines = readSrt(text);
    } else if (fileName.endsWith(QLatin1String(".vtt"), Qt::CaseInsensitive)) {
        t.lines = readVtt(text);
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
    // One byte past the limit is read, so a file that grew after the size check fails
    // parseTimedTranscript's size test.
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
        // Lines left empty or inverted, such as 30..30, are dropped.
        if (l.end > l.start)
            out.push_back(std::move(l));
    }
    return out;
}

}  // namespace lesson
