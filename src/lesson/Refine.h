#pragma once
// An LRC line runs from its stamp to the next one: the pause after the sentence, and often a
// stretch of silence before it, belong to it. Fitted to the sound (the analysis' energy frames,
// Frames.h), each line loops just its sentence.
#include "lesson/Transcript.h"

#include <cstdint>
#include <span>

namespace lesson {

struct SoundFit {
    double endPad = 0.1;        // an end stays at most this far after the last sound
    double startReach = 0.3;    // a start in silence moves to an onset no further ahead than this
    double startPad = 0.1;      // ... and stays at most this far before it
    double edgeAboveFloorDb = 5;   // a sentence's first and last sounds: this far above the quietest frames
    double edgeBelowLoudDb = 45;   // ... and no further than this below the loud ones
    double edgeReach = 0.25;       // ... reaching this far beyond the sound that crosses the threshold
};

// The lines with each end moved back to just after the last sound before it, and each start
// that falls in silence moved forward to just before the sound that follows within reach. A
// line is left as it is where the frames do not reach its end yet, where it holds no sound, or
// where the recording has no pauses to tell (silence, steady noise).
Transcript fitToSound(const Transcript &lines, std::span<const std::uint8_t> energy, const SoundFit &rules = {});

}  // namespace lesson
