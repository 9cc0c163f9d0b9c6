#pragma once
// Finding sentences from the frames' energy: the sound between two pauses. A pure function of
// the energy codes (Frames.h), so every rule can be shown with a table of made-up frames.
#include <cstdint>
#include <span>
#include <vector>

namespace analysis {

struct Sentence {
    int onset = 0, offset = 0;   // frames: the first that sounds, one past the last
    double from = 0, to = 0;     // seconds: the region to loop, a little wider than the sound
};

struct SentenceRules {
    int minPauseFrames = 22;      // below the threshold this long (frames) is a pause; with the
                                  // frames at its edges that partly sound, a 250 ms pause shows as 22 or more
    int clickFrames = 3;          // sound this short inside a pause is a click and leaves it whole
    int minSentenceFrames = 20;   // sound shorter than this is a burst, merged into its neighbour
    int mergeReachFrames = 100;   // ... when one lies this close; a lone burst is dropped
    double minRangeDb = 10;       // a recording whose loud frames lie less than this above its
                                  // quiet ones has no pauses to find (silence, steady noise, a tone)
    double aboveFloorDb = 7;      // the threshold: this far above the noise floor ...
    double belowLoudDb = 38;      // ... or this far below the loud frames, whichever is higher
    double edgeAboveNoiseDb = 1;  // a sentence's edges reach out while its sound stays this far
    int edgeFrames = 5;           // above the pauses' own level, this many frames averaged, ...
    double edgeBelowLoudDb = 45;  // and no further than this below the loud frames ...
    int edgeReachFrames = 25;     // ... this far at the most
    double padSeconds = 0.1;      // the region reaches this far beyond the sound at either end ...
    double padShare = 0.4;        // ... but never more than this share of the pause to the neighbour
};

// The noise floor and the loud level (dBFS) the threshold is placed between: low and high
// percentiles of the frames' energy.
struct Levels {
    double floorDb = 0, loudDb = 0, thresholdDb = 0;
};
Levels measureLevels(std::span<const std::uint8_t> energy, const SentenceRules &rules = {});

// The sentences of a recording whose frames have the given energy codes, in order. With
// `complete` false the recording is still growing: a sentence that may not have ended yet (no
// whole pause after it) is left out.
std::vector<Sentence> findSentences(std::span<const std::uint8_t> energy, bool complete = true,
                                    const SentenceRules &rules = {});

}  // namespace analysis
