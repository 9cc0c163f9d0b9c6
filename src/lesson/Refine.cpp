#include "lesson/Refine.h"

#include "analysis/Frames.h"
#include "analysis/Sentences.h"

#include <algorithm>
#include <cmath>

namespace lesson {

namespace {

// The code at or below which a frame is quieter than the given level.
int codeBelow(double db) { return int(std::floor((db - analysis::kEnergyFloorDb) / analysis::kEnergyStepDb)); }

int frameAt(double seconds) { return int(std::floor(seconds * analysis::kFramesPerSecond + 1e-9)); }

}  // namespace

Transcript fitToSound(const Transcript &lines, std::span<const std::uint8_t> e, const SoundFit &rules)
{
    Transcript out = lines;
    const int n = int(e.size());
    const analysis::Levels lv = analysis::measureLevels(e);
    if (n == 0 || lv.loudDb - lv.floorDb < analysis::SentenceRules{}.minRangeDb)
        return out;
    // Sound crosses the threshold; a sentence's edges reach from it down to the edge level.
    const int sound = codeBelow(lv.thresholdDb);
    const int edge = std::min(sound, codeBelow(std::max(lv.floorDb + rules.edgeAboveFloorDb, lv.loudDb - rules.edgeBelowLoudDb)));
    const int reach = int(std::lround(rules.edgeReach * analysis::kFramesPerSecond));
    const int startReach = int(std::lround(rules.startReach * analysis::kFramesPerSecond));
    auto at = [&e](int k) { return int(e[std::size_t(k)]); };

    for (Line &l : out) {
        if (!std::isfinite(l.end) || l.end * analysis::kFramesPerSecond > n)
            continue;
        const int first = std::max(0, frameAt(l.start));
        const int past = std::min(n, frameAt(l.end));   // frames [first, past) lie within the line
        if (past <= first)
            continue;

        // The end: after the last frame that sounds, and its fading edge.
        int last = past - 1;
        while (last >= first && at(last) <= sound)
            --last;
        if (last < first)
            continue;   // no sound in the line: nothing to fit it to
        for (int k = 0; k < reach && last + 1 < past && at(last + 1) > edge; ++k)
            ++last;
        const double end = std::min(l.end, (last + 1) * analysis::kFrameSeconds + rules.endPad);

        // The start, when it lies in silence: the sound that follows within reach, and its edge.
        double start = l.start;
        if (at(first) <= edge) {
            int onset = first;
            while (onset <= last && onset - first <= startReach && at(onset) <= sound)
                ++onset;
            if (onset <= last && onset - first <= startReach) {
                for (int k = 0; k < reach && onset - 1 > first && at(onset - 1) > edge; ++k)
                    --onset;
                start = std::max(l.start, onset * analysis::kFrameSeconds - rules.startPad);
            }
        }
        if (end > start) {
            l.start = start;
            l.end = end;
        }
    }
    return out;
}

}  // namespace lesson
