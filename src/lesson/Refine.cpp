#include "lesson/Refine.h"

#include "analysis/Frames.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lesson {

namespace {

// A time beyond every frame there can be (an LRC stamp with six-digit minutes) stays beyond them.
int frameAt(double seconds)
{
    const double f = std::floor(seconds * analysis::kFramesPerSecond + 1e-9);
    return f >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(std::max(f, 0.0));
}

}  // namespace

Transcript fitToSound(const Transcript &lines, std::span<const analysis::Sentence> sound, double knownUntil,
                      const SoundFit &rules)
{
    Transcript out = lines;
    const int reach = int(std::lround(rules.startReach * analysis::kFramesPerSecond));
    for (Line &l : out) {
        if (!std::isfinite(l.end) || l.end > knownUntil)
            continue;
        const int first = std::max(0, frameAt(l.start));
        const int past = frameAt(l.end);   // frames [first, past) lie within the line
        // The stretches of sound that reach into the line.
        const auto from = std::partition_point(sound.begin(), sound.end(),
                                               [first](const analysis::Sentence &s) { return s.offset <= first; });
        const auto to = std::partition_point(from, sound.end(), [past](const analysis::Sentence &s) { return s.onset < past; });
        if (from == to)
            continue;   // no sound in the line: nothing to fit it to
        const int lastSound = std::min(past, std::prev(to)->offset);
        const double end = std::min(l.end, lastSound * analysis::kFrameSeconds + rules.endPad);
        double start = l.start;
        // A start in silence: the sound that follows within reach.
        if (from->onset > first && from->onset - first <= reach)
            start = std::max(l.start, from->onset * analysis::kFrameSeconds - rules.startPad);
        if (end > start) {
            l.start = start;
            l.end = end;
        }
    }
    return out;
}

Transcript fitToSound(const Transcript &lines, std::span<const std::uint8_t> energy, const SoundFit &rules)
{
    const std::vector<analysis::Sentence> sound = analysis::findSentences(energy);
    return fitToSound(lines, sound, double(energy.size()) * analysis::kFrameSeconds, rules);
}

}  // namespace lesson
