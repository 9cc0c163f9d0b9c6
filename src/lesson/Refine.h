#pragma once
// An LRC line runs from its stamp to the next one: the pause after the sentence, and often a
// stretch of silence before it, belong to it. Fitted to the sound the analysis found (its
// sentences' onsets and offsets, edges included), each line loops just its sentence.
#include "analysis/Sentences.h"
#include "lesson/Transcript.h"

#include <cstdint>
#include <limits>
#include <span>

namespace lesson {

struct SoundFit {
    double endPad = 0.1;        // an end stays at most this far after the last sound
    double startReach = 0.3;    // a start in silence moves to an onset no further ahead than this
    double startPad = 0.1;      // ... and stays at most this far before it
};

// The lines with each end moved back to just after the last sound before it, and each start
// that falls in silence moved forward to just before the sound that follows within reach. The
// sound: the stretches the analysis found, in order, all that lies before `knownUntil` (seconds)
// found. A line is left as it is where it ends after that, or holds no sound.
Transcript fitToSound(const Transcript &lines, std::span<const analysis::Sentence> sound,
                      double knownUntil = std::numeric_limits<double>::infinity(), const SoundFit &rules = {});
// The same over a whole recording's energy frames (Frames.h).
Transcript fitToSound(const Transcript &lines, std::span<const std::uint8_t> energy, const SoundFit &rules = {});

}  // namespace lesson
