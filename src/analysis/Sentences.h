#pragma once
// Finding sentences from the frames' energy: the sound between two pauses, told from the
// background it stands on. A pure function of the energy codes (Frames.h), so every rule can be
// shown with a table of made-up frames.
#include <cstdint>
#include <span>
#include <vector>

namespace analysis {

struct Sentence {
    int onset = 0, offset = 0;   // frames: the first that sounds, one past the last
    double from = 0, to = 0;     // seconds: the region to loop, a little wider than the sound
};

struct SentenceRules {
    int smoothFrames = 5;              // the envelope: the power of this many frames together
    int backgroundReachFrames = 400;   // the background is measured this far either side of a
                                       // frame: a sentence and a pause fit in it; and it lies no
    double backgroundRangeDb = 20;     // more than this above the whole recording's
    double maxSwayDb = 10;             // its sway counts this much at most: a wider spread is two
                                       // levels (a room's tail over true quiet), not a sway
    double minRangeDb = 10;            // a recording whose loud frames lie less than this above its
                                       // background has no pauses (silence, steady noise, a tone)
    double soundAboveDb = 8;           // sound for certain: this far above the background, or this
    double soundSways = 2;             // many times its sway (its middle over its 10th percentile),
    double soundBelowLoudDb = 38;      // and no lower than this under the loud frames
    double edgeAboveDb = 1;            // a sentence's sound reaches out while this far above the
    double edgeSways = 1;              // background, or this many times its sway,
    double edgeBelowLoudDb = 50;       // and no lower than this under the loud frames,
    double edgeAboveFloorDb = 2;       // and this far above the quietest envelope within this many
    int edgeFloorReachFrames = 15;     // frames (a held chord the edge level lies under is no edge),
    double edgeRiseDb = 0.25;          // as long as it does not rise again by more than this
    double plateauDb = 2.5;            // an edge that comes down to within this of where it stops
    int plateauFrames = 5;             // and stays there this long has stopped on something held
    int closureFrames = 12;            // a sentence's last stop: its closure lasts this long at most,
    int releaseFrames = 15;            // its release this long, standing this far above the edge level
    double releaseAboveEdgeDb = 2;
    int minPauseFrames = 27;           // a pause is this long at least (a comma's, to 220 ms, is
    double pauseFramesPerHiddenDb = 0.1;   // shorter), longer by this for each dB the edge level
                                       // lies above edgeBelowLoudDb under the loud frames,
    int maxPauseFrames = 29;           // and never longer than this: the shortest pause between
                                       // sentences, 300 ms, must part them in any noise
    double toneTiltDb = -28;           // a frame whose high band lies this far under its voice band
                                       // is a tone (a chord), not a voice: no sound, no edge,
    double maxToneShare = 0.5;         // unless more than this share of the sound is such
    int clickFrames = 3;               // sound this short inside a pause is a click and leaves it whole
    int minSentenceFrames = 20;        // sound shorter than this is a burst, merged into its neighbour
    int mergeReachFrames = 100;        // ... when one lies this close; a lone burst is dropped
    double reverberantFall = 0.75;     // a recording whose sound never falls more than this share of
                                       // its height in 100 ms lies in a reverberant room
    double riseDb = 3;                 // the envelope rising this much from its lowest is new sound
    double syllableRiseDb = 5;         // in a reverberant room a syllable rises this far from the
    double soundEndFallDb = 8;         // tail, and ends where it has fallen this far from its peak,
    double soundEndFallPerDecay = 14;  // and this much more per dB the room's tail falls in a frame;
    int reverberantPauseFrames = 23;   // from that end to the next syllable's rise, a pause, and
    double reverberantPauseTailDb = 2.5;   // longer by the time the tail takes to fall this much
    double hissAboveDb = 6;            // a sentence's end reaches on while its high band stands this far
    double hissSways = 1.5;            // above that band's background, or this many times its sway,
    int hissReachFrames = 25;          // for this long at most: a fricative's hiss, which the voice's
                                       // band loses in noise
    int tailReachFrames = 25;          // in a steady background, a sentence's end reaches this far at
    double tailSteadyDb = 1.5;         // most over a tail too faint for any frame to show: the frames
    double tailTrendDb = 0.5;          // after the end standing on average above the pause further
    double tailDrift = 1;              // on (one that spreads no more than this about its middle and
    double tailThreshold = 6;          // changes no more than this across it), by more than this many
    int tailSettleFrames = 3;          // of its spreads a frame, summed to this; and ending this far
                                       // short of the reach (an excess that goes on is the background's)
    double tailRiseDb = 2.5;           // a tail's envelope never rises this far from its lowest
    double padSeconds = 0.1;           // the region reaches this far beyond the sound at either end ...
    double padShare = 0.4;             // ... but never more than this share of the pause to the neighbour
};

// The sentences of a recording whose frames have the given energy codes, in order. With
// `complete` false the recording is still growing: a sentence that may not have ended yet (no
// whole pause after it) is left out. `high`, when given, holds the energy codes of each frame's
// high band (as Decode gives them), where the soft hiss that ends many sentences stands out of
// noise.
std::vector<Sentence> findSentences(std::span<const std::uint8_t> energy, bool complete = true,
                                    const SentenceRules &rules = {}, std::span<const std::uint8_t> high = {});

}  // namespace analysis
