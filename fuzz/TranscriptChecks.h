#pragma once
// What every timed-transcript reader promises, whatever the bytes: lines in time order, each
// with a start at or after 0, an end after it, and some text; fitted to a length, none beyond it.
#include "FuzzSupport.h"
#include "lesson/Companion.h"

#include <cmath>

namespace fuzz {

inline void checkTranscript(const uint8_t *data, size_t size, const char *fileName)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto t = lesson::parseTimedTranscript(bytes, QString::fromLatin1(fileName));
    if (!t)
        return;
    check(!t->lines.empty(), "a transcript read has lines");
    double last = 0;
    for (std::size_t i = 0; i < t->lines.size(); ++i) {
        const lesson::Line &l = t->lines[i];
        const QString at = QStringLiteral("line %1: %2-%3 \"%4\"").arg(i).arg(l.start).arg(l.end).arg(dump(l.text));
        check(std::isfinite(l.start) && l.start >= 0, "a start is a time in the recording", at);
        check(l.end > l.start, "a line ends after it starts", at);
        check(l.start >= last, "lines in time order", at);
        check(!l.text.trimmed().isEmpty(), "a line has text", at);
        if (t->endsFromNextLine && i + 1 < t->lines.size())
            check(l.end <= t->lines[i + 1].start, "an LRC line ends by the next one's start", at);
        last = l.start;
    }
    const double length = 60;
    for (const lesson::Line &l : lesson::fitToMedia(t->lines, length))
        check(l.start < length && l.end <= length && l.end > l.start, "fitted lines lie within the media");
}

}  // namespace fuzz
