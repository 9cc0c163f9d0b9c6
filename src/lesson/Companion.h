#pragma once
// The timed transcript that comes with a recording: found beside it, read whole, and fitted to
// the recording's length.
#include "lesson/Transcript.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace lesson {

// A transcript file larger than this is no lesson's (a 10,000-line one is about half a
// megabyte): it is left unread, and the sentences come from the pauses.
constexpr qint64 kMaxTranscriptBytes = 8 * 1024 * 1024;

struct TimedTranscript {
    Transcript lines;
    // LRC gives starts only: each end is the next line's start, to be fitted to the sound.
    bool endsFromNextLine = false;
};

// The timed transcript beside a media file: same folder and base name, the extension in any
// letter case; .lrc before .srt before .vtt. Empty when there is none.
QString findTimedTranscript(const QString &mediaPath);

// The file's text read as its extension says (.lrc, .srt, .vtt). nullopt when it cannot be
// read, is too large, is no text (binary), or holds no timed line.
std::optional<TimedTranscript> readTimedTranscript(const QString &path);
std::optional<TimedTranscript> parseTimedTranscript(const QByteArray &bytes, const QString &fileName);

// The lines as the recording of the given length (seconds) has them: a line that starts at or
// past its end is dropped, ends beyond it are brought back to it. With the length unknown (0),
// an open end (the last LRC line's) leaves that line out until the length is known.
Transcript fitToMedia(Transcript lines, double length);

}  // namespace lesson
