#include "analysis/Sentences.h"

#include "analysis/Frames.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace analysis {

namespace {

struct Run {
    int a, b;   // frames [a, b)
};

int percentileCode(const std::array<std::size_t, 256> &hist, std::size_t n, double p)
{
    const auto want = std::size_t(p * double(n - 1));
    std::size_t seen = 0;
    for (int c = 0; c < 256; ++c) {
        seen += hist[std::size_t(c)];
        if (seen > want)
            return c;
    }
    return 255;
}

// Stretches of frames louder than the code `above`.
std::vector<Run> soundingRuns(std::span<const std::uint8_t> e, int above)
{
    std::vector<Run> runs;
    const int n = int(e.size());
    for (int i = 0; i < n;) {
        if (e[std::size_t(i)] <= above) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && e[std::size_t(j)] > above)
            ++j;
        runs.push_back({i, j});
        i = j;
    }
    return runs;
}

}  // namespace

Levels measureLevels(std::span<const std::uint8_t> energy, const SentenceRules &rules)
{
    Levels l;
    if (energy.empty())
        return l;
    std::array<std::size_t, 256> hist{};
    for (const std::uint8_t c : energy)
        ++hist[c];
    // Pauses are a good share of any spoken recording: its quietest frames are the room's noise.
    l.floorDb = energyDb(std::uint8_t(percentileCode(hist, energy.size(), 0.05)));
    l.loudDb = energyDb(std::uint8_t(percentileCode(hist, energy.size(), 0.95)));
    l.thresholdDb = std::max(l.floorDb + rules.aboveFloorDb, l.loudDb - rules.belowLoudDb);
    return l;
}

std::vector<Sentence> findSentences(std::span<const std::uint8_t> energy, bool complete, const SentenceRules &rules)
{
    const int n = int(energy.size());
    if (n == 0)
        return {};
    const Levels lv = measureLevels(energy, rules);
    if (lv.loudDb - lv.floorDb < rules.minRangeDb)
        return {};
    const int above = int(std::floor((lv.thresholdDb - kEnergyFloorDb) / kEnergyStepDb));
    std::vector<Run> runs = soundingRuns(energy, above);

    // Clicks: a few loud frames with quiet well before and after them belong to the quiet.
    const int clickGap = rules.minPauseFrames / 2;
    std::vector<Run> kept;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run r = runs[i];
        const int before = i == 0 ? r.a : r.a - runs[i - 1].b;
        const int after = i + 1 == runs.size() ? n - r.b : runs[i + 1].a - r.b;
        if (r.b - r.a <= rules.clickFrames && before >= clickGap && after >= clickGap)
            continue;
        kept.push_back(r);
    }

    // Sound with no pause between belongs to one sentence.
    std::vector<Run> sentences;
    for (const Run &r : kept) {
        if (!sentences.empty() && r.a - sentences.back().b < rules.minPauseFrames)
            sentences.back().b = r.b;
        else
            sentences.push_back(r);
    }

    // Bursts too short to be a sentence go to the nearer neighbour, or away when none is near.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < sentences.size(); ++i) {
            const Run r = sentences[i];
            if (r.b - r.a >= rules.minSentenceFrames)
                continue;
            const int gapBefore = i == 0 ? -1 : r.a - sentences[i - 1].b;
            const int gapAfter = i + 1 == sentences.size() ? -1 : sentences[i + 1].a - r.b;
            const bool toBefore = gapBefore >= 0 && gapBefore <= rules.mergeReachFrames
                                  && (gapAfter < 0 || gapBefore <= gapAfter);
            const bool toAfter = !toBefore && gapAfter >= 0 && gapAfter <= rules.mergeReachFrames;
            if (toBefore)
                sentences[i - 1].b = r.b;
            else if (toAfter)
                sentences[i + 1].a = r.a;
            sentences.erase(sentences.begin() + std::ptrdiff_t(i));
            changed = true;
            break;
        }
    }

    // The edges: the threshold stands well above the noise so that no noise crosses it; the
    // first and last sounds of a sentence (a breath, a fading vowel, an s) lie below it and
    // above the pauses' own level, measured between the sentences.
    if (!sentences.empty()) {
        std::array<std::size_t, 256> hist{};
        std::size_t quiet = 0;
        const int margin = 5;
        for (std::size_t i = 0; i <= sentences.size(); ++i) {
            const int a = (i == 0 ? 0 : sentences[i - 1].b + margin);
            const int b = (i == sentences.size() ? n : sentences[i].a - margin);
            for (int k = a; k < b; ++k, ++quiet)
                ++hist[energy[std::size_t(k)]];
        }
        if (quiet > 0) {
            const double noiseDb = energyDb(std::uint8_t(percentileCode(hist, quiet, 0.5)));
            const double edge =
                std::pow(10.0, std::max(noiseDb + rules.edgeAboveNoiseDb, lv.loudDb - rules.edgeBelowLoudDb) / 10);
            auto power = [&](int k) {
                return k < 0 || k >= n ? 0.0 : std::pow(10.0, energyDb(energy[std::size_t(k)]) / 10);
            };
            const int w = rules.edgeFrames;
            // The frames k .. k + w - 1 together.
            auto loud2 = [&](int k) {
                double sum = 0;
                for (int j = 0; j < w; ++j)
                    sum += power(k + j);
                return sum / w > edge;
            };
            for (std::size_t i = 0; i < sentences.size(); ++i) {
                Run &r = sentences[i];
                const int lo = std::max({0, r.a - rules.edgeReachFrames, i == 0 ? 0 : (sentences[i - 1].b + r.a) / 2});
                const int hi = std::min({n, r.b + rules.edgeReachFrames,
                                         i + 1 == sentences.size() ? n : (r.b + sentences[i + 1].a) / 2});
                while (r.a - w >= lo && loud2(r.a - w))
                    --r.a;
                while (r.b + 1 < hi && loud2(r.b))
                    ++r.b;
            }
        }
    }

    // A recording still growing: its last sentence may go on.
    if (!complete && !sentences.empty() && n - sentences.back().b < rules.minPauseFrames)
        sentences.pop_back();

    std::vector<Sentence> out;
    out.reserve(sentences.size());
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        const Run r = sentences[i];
        const double before = (i == 0 ? r.a : rules.padShare * (r.a - sentences[i - 1].b)) * kFrameSeconds;
        const double after =
            (i + 1 == sentences.size() ? n - r.b : rules.padShare * (sentences[i + 1].a - r.b)) * kFrameSeconds;
        Sentence s;
        s.onset = r.a;
        s.offset = r.b;
        s.from = std::max(0.0, r.a * kFrameSeconds - std::min(rules.padSeconds, before));
        s.to = std::min(n * kFrameSeconds, r.b * kFrameSeconds + std::min(rules.padSeconds, after));
        out.push_back(s);
    }
    return out;
}

}  // namespace analysis
