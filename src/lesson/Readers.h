#pragma once
// Timed transcripts read from their text: LRC lyrics, SubRip (.srt) and WebVTT (.vtt). Each
// reader is as tolerant as the players learners use: what it cannot read it leaves out, and it
// never fails as a whole. The lines come out in time order.
#include "lesson/Transcript.h"

#include <QStringView>

namespace lesson {

// Past this many stamps or cues the rest of a file is left unread: a lesson has a few hundred,
// and a file with millions would only cost memory and time.
constexpr int kMaxEntries = 200000;

// An LRC line has only its start; it ends where the next stamp begins, and the last one at
// +infinity (the media's end, once known: see fitToMedia). A positive [offset:] makes every
// line earlier; a time before the recording's start becomes 0.
Transcript readLrc(QStringView text);
// SubRip and WebVTT cues, with their own ends.
Transcript readSrt(QStringView text);
Transcript readVtt(QStringView text);

}  // namespace lesson
