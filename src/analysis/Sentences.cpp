#include "analysis/Sentences.h"

#include "analysis/Frames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

namespace analysis {

namespace {

struct Run {
    int a, b;   // frames [a, b)
};

using Envelope = std::vector<float>;   // dB per frame

std::array<double, 256> powerTable()
{
    std::array<double, 256> t{};
    for (int c = 1; c < 256; ++c)
        t[std::size_t(c)] = std::pow(10.0, energyDb(std::uint8_t(c)) / 10);
    return t;
}

float toDb(double power) { return power > 0 ? float(std::max(kEnergyFloorDb, 10 * std::log10(power))) : float(kEnergyFloorDb); }

// Half-dB steps from the floor, for histograms of the envelope.
int stepOf(float db) { return std::clamp(int(std::lround((db - kEnergyFloorDb) / kEnergyStepDb)), 0, 255); }
float dbOf(int step) { return float(kEnergyFloorDb + kEnergyStepDb * step); }

int percentileStep(const std::array<int, 256> &hist, int n, double p)
{
    const int want = int(p * (n - 1));
    for (int c = 0, seen = 0; c < 256; ++c)
        if ((seen += hist[std::size_t(c)]) > want)
            return c;
    return 255;
}

// The power of a few frames together: one frame sways too much to tell sound from a pause.
Envelope envelope(std::span<const std::uint8_t> energy, int width)
{
    static const auto power = powerTable();
    const int n = int(energy.size()), half = width / 2;
    Envelope env(static_cast<std::size_t>(n));
    double sum = 0;
    int count = 0;
    for (int k = 0, in = 0, out = -width; k < n; ++k) {
        for (; in <= std::min(n - 1, k + half); ++in, ++count)
            sum += power[energy[std::size_t(in)]];
        for (; out < k - half; ++out)
            if (out >= 0) {
                sum -= power[energy[std::size_t(out)]];
                --count;
            }
        env[std::size_t(k)] = toDb(std::max(0.0, sum) / count);
    }
    return env;
}

// The quietest envelope within `reach` frames either side of each frame.
Envelope slidingMinimum(const Envelope &env, int reach)
{
    const int n = int(env.size());
    Envelope out(static_cast<std::size_t>(n));
    std::deque<int> q;   // frames whose envelope rises from front to back
    for (int k = 0, in = 0; k < n; ++k) {
        for (; in <= std::min(n - 1, k + reach); ++in) {
            while (!q.empty() && env[std::size_t(q.back())] >= env[std::size_t(in)])
                q.pop_back();
            q.push_back(in);
        }
        while (q.front() < k - reach)
            q.pop_front();
        out[std::size_t(k)] = env[std::size_t(q.front())];
    }
    return out;
}

float percentile(const Envelope &v, double p)
{
    std::array<int, 256> hist{};
    for (const float x : v)
        ++hist[std::size_t(stepOf(x))];
    return dbOf(percentileStep(hist, int(v.size()), p));
}

// What each frame is judged against: the background it stands on (the middle of the quiet frames
// around it; the quietest one alone lies below it by as much as the background sways, babble or
// music, and would put the thresholds among the background's own peaks), and above it the level
// that is sound for certain and the level a sentence's edges reach down to. Both stand further
// above a background that sways more.
struct Levels {
    Envelope background, sound, edge;
};

Levels levels(const Envelope &env, const Envelope &floor, const std::vector<bool> &quietFrames, float loud,
              const SentenceRules &rules)
{
    const int n = int(env.size()), reach = rules.backgroundReachFrames;
    auto quiet = [&](int k) { return quietFrames[std::size_t(k)]; };
    // Where no pause lies within reach (a long stretch of unbroken sound) the quietest frames
    // around are sound too: the background stays within reach of the whole recording's quiet.
    const float highest = percentile(env, 0.1) + float(rules.backgroundRangeDb);
    // One level for each block of frames, from a histogram that slides along with it.
    constexpr int kBlock = 50;
    Levels out{Envelope(static_cast<std::size_t>(n)), Envelope(static_cast<std::size_t>(n)),
               Envelope(static_cast<std::size_t>(n))};
    std::array<int, 256> hist{};
    int count = 0, lo = 0, hi = 0;
    for (int block = 0; block < n; block += kBlock) {
        for (; hi < std::min(n, block + kBlock + reach); ++hi)
            if (quiet(hi)) {
                ++hist[std::size_t(stepOf(env[std::size_t(hi)]))];
                ++count;
            }
        for (; lo < block - reach; ++lo)
            if (quiet(lo)) {
                --hist[std::size_t(stepOf(env[std::size_t(lo)]))];
                --count;
            }
        const float middle =
            std::min(highest, count > 0 ? dbOf(percentileStep(hist, count, 0.5)) : floor[std::size_t(block)]);
        // Measured below the middle, which the soft sounds of speech among the quiet frames leave alone.
        // A spread wider than any background sways is two of them, a tail over true quiet, say.
        const float sway = std::min(float(rules.maxSwayDb), count > 0 ? middle - dbOf(percentileStep(hist, count, 0.1)) : 0);
        const auto end = out.background.begin() + std::min(n, block + kBlock);
        std::fill(out.background.begin() + block, end, middle);
        std::fill(out.sound.begin() + block, out.sound.begin() + std::min(n, block + kBlock),
                  std::max(middle + std::max(rules.soundAboveDb, rules.soundSways * sway), loud - rules.soundBelowLoudDb));
        std::fill(out.edge.begin() + block, out.edge.begin() + std::min(n, block + kBlock),
                  std::max(middle + std::max(rules.edgeAboveDb, rules.edgeSways * sway), loud - rules.edgeBelowLoudDb));
    }
    return out;
}


// A sentence often ends in a stop: its closure, a few frames of quiet, then a soft release (and
// maybe a second) that in noise stands only a few dB above the background, where the rule of the
// edges, which stops where the envelope rises again, leaves it out. A short burst that close to
// the end, clearly above the edge level but never reaching the sound level, is the sentence's
// last sound. The end of such a burst after `end`, or `end` when none follows.
int releaseEnd(std::span<const std::uint8_t> energy, const Envelope &env, const Levels &lv, int end,
               const SentenceRules &rules)
{
    const int n = int(env.size());
    if (end >= n)   // the sound runs to the last frame: nothing after it to look at
        return end;
    auto e = [&](int k) { return env[std::size_t(k)]; };
    auto sound = [&](int k) { return lv.sound[std::size_t(k)]; };
    auto edge = [&](int k) { return lv.edge[std::size_t(k)]; };
    auto quiet = [&](int k) { return energyDb(energy[std::size_t(k)]) <= edge(k) + rules.releaseAboveEdgeDb; };
    // The closure: quiet frames, and after them a frame that rises again. Without them the
    // background is rising as the sentence ends (a chord struck) or dying down after it.
    int a = end;
    for (int last = std::min(n - 1, end + rules.closureFrames); a < last && !quiet(a);)
        ++a;
    if (!quiet(a))
        return end;
    for (int last = std::min(n - 1, a + rules.closureFrames); a < last && quiet(a);)
        ++a;
    if (quiet(a) || e(a) > sound(a))
        return end;
    int b = a;
    while (b < n && b - a <= rules.releaseFrames && e(b) > edge(b) && e(b) <= sound(b))
        ++b;
    // Sound that goes on or grows is no release.
    if (b >= n || b - a > rules.releaseFrames || e(b) > sound(b))
        return end;
    // The envelope spreads the burst over the frames beside it: the last frame above the edge ends it.
    while (b > a && energyDb(energy[std::size_t(b - 1)]) <= edge(b - 1))
        --b;
    return b > a ? b : end;
}

// A soft end that levels out, a little above the background, and stays level is the end of the
// sound on something held (a chord, a louder stretch of the background): the end is where the
// envelope came down to that level. The end of the edge [from, to) so trimmed.
int beforePlateau(const Envelope &env, int from, int to, const SentenceRules &rules)
{
    if (to - from <= rules.plateauFrames)
        return to;
    const float level = env[std::size_t(to - 1)];
    int k = from;
    while (k < to && env[std::size_t(k)] >= level + rules.plateauDb)
        ++k;
    return to - k >= rules.plateauFrames ? k + 1 : to;
}

// Stretches of sound for certain, reaching out over their soft edges: while the envelope stays
// above the edge level and keeps falling away from the sound. Where it rises again below the
// sound level, that is the background's own (a chord struck, a voice in the babble), not this
// sound's edge. The envelope spreads a sudden edge over the frames beside it: the edges are set
// on the frames themselves. With `heldLevels`, an edge that levels out on something held ends
// where it came down to it.
std::vector<Run> soundingRuns(std::span<const std::uint8_t> energy, const Envelope &env, const Levels &lv,
                              const SentenceRules &rules, bool heldLevels = true, const std::vector<bool> &tonal = {})
{
    auto tone = [&](int k) { return !tonal.empty() && tonal[std::size_t(k)]; };
    const int n = int(env.size()), spread = rules.smoothFrames / 2;
    const auto e = [&](int k) { return env[std::size_t(k)]; };
    // Something held through a pause (a chord) lies above the edge level there: the edges stop
    // short of it. Where the quietest frames around are sound for certain, no pause is near.
    const Envelope near = slidingMinimum(env, rules.edgeFloorReachFrames);
    auto edgeLevel = [&](int k) {
        const float held = near[std::size_t(k)];
        return held < lv.sound[std::size_t(k)] ? std::max(lv.edge[std::size_t(k)], held + float(rules.edgeAboveFloorDb))
                                               : lv.edge[std::size_t(k)];
    };
    auto edgeAt = [&](int k) { return e(k) > edgeLevel(k) && !tone(k); };
    auto frameAbove = [&](int k) { return energyDb(energy[std::size_t(k)]) > edgeLevel(k); };
    std::vector<Run> runs;
    for (int k = 0; k < n;) {
        if (e(k) <= lv.sound[std::size_t(k)] || tone(k)) {
            ++k;
            continue;
        }
        Run r{k, k};
        while (r.b < n && e(r.b) > lv.sound[std::size_t(r.b)] && !tone(r.b))
            ++r.b;
        k = r.b;
        const int before = runs.empty() ? 0 : runs.back().b;
        while (r.a > before && edgeAt(r.a - 1) && e(r.a - 1) <= e(r.a) + rules.edgeRiseDb)
            --r.a;
        while (r.b < n && edgeAt(r.b) && e(r.b) <= e(r.b - 1) + rules.edgeRiseDb && e(r.b) <= lv.sound[std::size_t(r.b)])
            ++r.b;
        if (heldLevels)
            r.b = beforePlateau(env, k, r.b, rules);
        for (int i = 0; i < spread && r.b - r.a > 1 && !frameAbove(r.a); ++i)
            ++r.a;
        for (int i = 0; i < spread && r.b - r.a > 1 && !frameAbove(r.b - 1); ++i)
            --r.b;
        for (int next; (next = releaseEnd(energy, env, lv, r.b, rules)) > r.b;)
            r.b = next;
        if (!runs.empty() && r.a < runs.back().b)
            runs.back().b = std::max(runs.back().b, r.b);
        else
            runs.push_back(r);
    }
    return runs;
}

// A few loud frames with quiet well before and after them belong to the quiet.
std::vector<Run> withoutClicks(const std::vector<Run> &runs, int n, const SentenceRules &rules)
{
    const int clickGap = rules.minPauseFrames / 2;
    std::vector<Run> kept;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run r = runs[i];
        const int before = i == 0 ? r.a : r.a - runs[i - 1].b;
        const int after = i + 1 == runs.size() ? n - r.b : runs[i + 1].a - r.b;
        if (!(r.b - r.a <= rules.clickFrames && before >= clickGap && after >= clickGap))
            kept.push_back(r);
    }
    return kept;
}

// How far the sound falls in 100 ms, as a share of its height above the edge level, in the
// fastest of its falls (all but the steepest few): in a dry recording a word's end falls to the
// edge level, in a reverberant room no faster than the room lets it die away.
float steepFall(const Envelope &env, const Levels &lv)
{
    constexpr int kSpan = 10;
    std::array<int, 256> hist{};
    int count = 0;
    for (std::size_t k = 0; k + kSpan < env.size(); ++k) {
        const float height = env[k] - lv.edge[k];
        if (env[k] > lv.sound[k] + 5) {
            const float share = (env[k] - std::max(env[k + kSpan], lv.edge[k])) / height;
            ++hist[std::size_t(std::clamp(int(std::lround(share * 100)), 0, 255))];
            ++count;
        }
    }
    return count ? percentileStep(hist, count, 0.95) * 0.01f : 0;
}

// The background measured twice: first among the frames near the quietest around (in babble
// those are the dips between voices, well below its middle), then among all the frames outside
// the sound that finds, which is the background as it is heard in the pauses. In a reverberant
// room the frames outside are the tails: there the first measure stays.
Levels backgroundLevels(std::span<const std::uint8_t> energy, const Envelope &env, float loud, const SentenceRules &rules)
{
    const int n = int(env.size());
    const Envelope floor = slidingMinimum(env, rules.backgroundReachFrames);
    std::vector<bool> quiet(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        quiet[std::size_t(k)] = env[std::size_t(k)] < floor[std::size_t(k)] + rules.soundAboveDb;
    const Levels first = levels(env, floor, quiet, loud, rules);
    if (steepFall(env, first) < rules.reverberantFall)
        return first;
    std::fill(quiet.begin(), quiet.end(), true);
    const int spread = rules.smoothFrames / 2;
    for (const Run &r : soundingRuns(energy, env, first, rules))
        std::fill(quiet.begin() + std::max(0, r.a - spread), quiet.begin() + std::min(n, r.b + spread), false);
    return levels(env, floor, quiet, loud, rules);
}

// The room's decay, dB per frame: the median slope of the long falls, past their first 100 ms
// (where the voice stops and only the room's tail is left), while above the edge level.
float roomDecay(const Envelope &env, const Levels &lv, const SentenceRules &rules)
{
    constexpr int kSkip = 10, kMinFit = 15;
    std::vector<float> slopes;
    auto fit = [&](int from, int to) {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        int m = 0;
        for (int k = from; k < to && env[std::size_t(k)] > lv.edge[std::size_t(k)]; ++k, ++m) {
            sx += k;
            sy += env[std::size_t(k)];
            sxx += double(k) * k;
            sxy += double(k) * env[std::size_t(k)];
        }
        if (m >= kMinFit)
            slopes.push_back(float(-(m * sxy - sx * sy) / (m * sxx - sx * sx)));
    };
    const int n = int(env.size());
    int peak = 0, low = 0;
    for (int k = 0; k < n; ++k) {
        const float e = env[std::size_t(k)];
        if (e < env[std::size_t(low)])
            low = k;
        if (e > env[std::size_t(low)] + rules.riseDb || k == n - 1) {
            if (low - peak >= kSkip + kMinFit)
                fit(peak + kSkip, low);
            peak = low = k;
        } else if (low == peak && e >= env[std::size_t(peak)]) {
            peak = low = k;   // still rising
        }
    }
    if (slopes.empty())
        return 0;
    std::nth_element(slopes.begin(), slopes.begin() + std::ptrdiff_t(slopes.size() / 2), slopes.end());
    return std::max(0.0f, slopes[slopes.size() / 2]);
}

// In a reverberant room the pauses are filled with the tail of what was said before; what
// parts two sentences there is time: after a syllable's peak the sound is taken to end where the
// envelope has fallen a few dB from it (the room's tail falls on from there), and a pause is
// the time from that end to where the envelope rises again towards the next syllable.
std::vector<Run> splitInReverberantRoom(std::span<const std::uint8_t> energy, const std::vector<Run> &runs,
                                        const Envelope &env, float decay, const SentenceRules &rules)
{
    // Where the tail falls fast, the sound has fallen further by the time it is gone.
    const double endFall = rules.soundEndFallDb + rules.soundEndFallPerDecay * decay;
    const float hyst = float(rules.syllableRiseDb);
    // A slower tail blurs both the end and the next rise: a pause there must be longer.
    const int minPause = rules.reverberantPauseFrames + int(std::lround(rules.reverberantPauseTailDb / std::max(decay, 0.05f)));
    std::vector<Run> out;
    for (const Run &r : runs) {
        int peak = r.a, valley = r.a, start = r.a;
        bool rising = true;
        int lastEnd = -1;   // where the sound after the last syllable ended
        auto endAfter = [&](int p) {
            int k = p;
            while (k + 1 < r.b && env[std::size_t(k)] > env[std::size_t(p)] - endFall)
                ++k;
            return k;
        };
        for (int k = r.a; k < r.b; ++k) {
            const float e = env[std::size_t(k)];
            if (rising) {
                if (e > env[std::size_t(peak)])
                    peak = k;
                else if (e < env[std::size_t(peak)] - hyst) {
                    rising = false;
                    valley = k;
                    lastEnd = endAfter(peak);
                }
            } else {
                if (e < env[std::size_t(valley)])
                    valley = k;
                else if (e > env[std::size_t(valley)] + hyst) {
                    // A new syllable rises from the valley: a pause before it when long enough.
                    // The envelope's valley lies before the rise it spreads: the frames
                    // themselves say where the syllable begins.
                    int onset = valley;
                    while (onset + 1 < r.b && energyDb(energy[std::size_t(onset)]) <= env[std::size_t(valley)] + hyst)
                        ++onset;
                    // A sound that never fell that far before the next rise went on to it.
                    const int soundEnd = std::min(lastEnd, valley);
                    if (onset - soundEnd >= minPause) {
                        out.push_back({start, std::max(start + 1, soundEnd)});
                        start = onset;
                    }
                    rising = true;
                    peak = k;
                }
            }
        }
        out.push_back({start, rising ? r.b : std::max(start + 1, lastEnd)});
    }
    return out;
}

// Where the high band hisses: above its own background, measured in the pauses between the runs,
// on two frames together at least (one alone is the background's flicker).
std::vector<bool> hissing(std::span<const std::uint8_t> high, const std::vector<Run> &runs, const SentenceRules &rules)
{
    const int n = int(high.size()), spread = rules.smoothFrames / 2;
    const Envelope env = envelope(high, rules.smoothFrames);
    std::vector<bool> quiet(static_cast<std::size_t>(n), true);
    for (const Run &r : runs)
        std::fill(quiet.begin() + std::max(0, r.a - spread), quiet.begin() + std::min(n, r.b + spread), false);
    SentenceRules hiss = rules;
    hiss.soundAboveDb = rules.hissAboveDb;
    hiss.soundSways = rules.hissSways;
    const Levels lv = levels(env, slidingMinimum(env, rules.backgroundReachFrames), quiet, percentile(env, 0.95), hiss);
    auto above = [&](int k) { return k >= 0 && k < n && energyDb(high[std::size_t(k)]) > lv.sound[std::size_t(k)]; };
    std::vector<bool> out(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        out[std::size_t(k)] = above(k) && (above(k - 1) || above(k + 1));
    return out;
}

// A sentence's last sound is often a fricative's hiss or a stop's release after its closure,
// soft in the voice's band and lost there under noise, but standing clear of it in the high
// band. Each end reaches on to the last hiss, over the gaps a closure leaves; hiss after a longer
// gap is not the sentence's, nor hiss that would leave less than a pause to the next sound, nor
// hiss that goes on past the reach (the background's own).
std::vector<Run> withHissEnds(std::vector<Run> runs, std::span<const std::uint8_t> high, int minPause,
                              const SentenceRules &rules)
{
    const int n = int(high.size());
    const std::vector<bool> hiss = hissing(high, runs, rules);
    auto at = [&](int k) { return bool(hiss[std::size_t(k)]); };
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const int next = i + 1 < runs.size() ? runs[i + 1].a - minPause : n;
        const int last = std::min(next, runs[i].b + rules.hissReachFrames);
        int b = runs[i].b;
        for (int k = b, gapFrom = k; k < last && k - gapFrom <= rules.closureFrames; ++k)
            if (at(k))
                b = gapFrom = k + 1;
        bool goesOn = false;
        for (int k = b; k < std::min(n, b + rules.closureFrames) && !goesOn; ++k)
            goesOn = at(k);
        if (!goesOn)
            runs[i].b = b;
    }
    return runs;
}

// The frames' energy in dB over [a, b): its middle, how far it spreads about it, and how much
// its second half lies above its first (a background growing or dying away).
struct Spread {
    double mean = 0, sd = 0, trend = 0;
    int n = 0;
};

Spread spreadOf(std::span<const std::uint8_t> energy, int a, int b)
{
    Spread s;
    a = std::max(0, a);
    b = std::min(int(energy.size()), b);
    if (b - a < 2)
        return s;
    const int half = (b - a) / 2;
    double sum = 0, sq = 0, firstHalf = 0;
    for (int k = a; k < b; ++k, ++s.n) {
        const double db = energyDb(energy[std::size_t(k)]);
        sum += db;
        sq += db * db;
        if (k < a + half)
            firstHalf += db;
    }
    s.mean = sum / s.n;
    // The codes are half-dB steps: nothing spreads less than one.
    s.sd = std::max(kEnergyStepDb, std::sqrt(std::max(0.0, sq / s.n - s.mean * s.mean)));
    s.trend = (sum - firstHalf) / (s.n - half) - firstHalf / half;
    return s;
}

// A sentence's last sound often fades under a steady background (a fan, tape hiss, a road far
// off), where no single frame shows it, but the frames just after the end still stand a little
// above the pause further on, on average. Summed frame by frame, less a drift, that excess
// grows over the tail and falls after it: the end moves to where it peaks, when it got far
// enough to be no chance of the background's. The voice's band counts where its background is
// steady, the high band with it where that is steady too (alone, the high band of a chord dying
// away would pass for a tail); a background that sways, or grows or dies away, says nothing here.
std::vector<Run> withFaintTails(std::vector<Run> runs, std::span<const std::uint8_t> energy,
                                std::span<const std::uint8_t> high, const Envelope &env, const Levels &lv, float loud,
                                int minPause, const SentenceRules &rules)
{
    constexpr int kPauseFrames = 100, kMinPauseFrames = 15;
    const int n = int(energy.size()), reach = rules.tailReachFrames;
    const bool withHigh = high.size() == energy.size();
    auto steady = [&](const Spread &s) {
        return s.n >= kMinPauseFrames && s.sd <= rules.tailSteadyDb && std::fabs(s.trend) <= rules.tailTrendDb;
    };
    auto standsOut = [&](int k) {
        return k < n && energyDb(energy[std::size_t(k)]) > lv.edge[std::size_t(k)] + rules.releaseAboveEdgeDb;
    };
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const int b = runs[i].b, next = i + 1 < runs.size() ? runs[i + 1].a : n;
        const int last = std::min(next - minPause, b + reach);
        // The pause further on: past the reach, short of the next sentence's envelope.
        const int from = b + reach, to = std::min(next - rules.smoothFrames, from + kPauseFrames);
        // Where the frames still stand well above the edge level, the edges stopped at something
        // rising out of the background (a chord struck), not at the sound fading into it.
        if (last <= b || (standsOut(b) && standsOut(b + 1)))
            continue;
        const Spread e = spreadOf(energy, from, to), h = withHigh ? spreadOf(high, from, to) : Spread{};
        // Under a background that low the edges have found the whole sound already.
        if (!steady(e) || e.mean < loud - rules.edgeBelowLoudDb)
            continue;
        const bool useH = steady(h);
        double sum = 0, best = 0;
        int end = b;
        float lowest = env[std::size_t(b)];
        for (int k = b; k < last; ++k) {
            // A tail only fades, and too faint for the edges to see: what rises again, or stands
            // out, is the background's (a chord struck, or held on).
            lowest = std::min(lowest, env[std::size_t(k)]);
            if (env[std::size_t(k)] > lowest + rules.tailRiseDb || standsOut(k))
                break;
            sum += (energyDb(energy[std::size_t(k)]) - e.mean) / e.sd;
            if (useH)
                sum += (energyDb(high[std::size_t(k)]) - h.mean) / h.sd;
            sum -= rules.tailDrift;
            if (sum > best) {
                best = sum;
                end = k + 1;
            }
        }
        if (best >= rules.tailThreshold && end < last - rules.tailSettleFrames)
            runs[i].b = end;
    }
    return runs;
}

// Frames whose high band lies far under their voice band: a tone (a chord struck or held), where
// even a voice's vowels carry some of the hiss of its consonants and breath. None without the band,
// and none where most of the sound is such: a muffled recording's voice, or tones for sentences.
std::vector<bool> tonal(std::span<const std::uint8_t> energy, const Envelope &env, std::span<const std::uint8_t> high,
                        const Levels &lv, const SentenceRules &rules)
{
    if (high.size() != energy.size() || rules.toneTiltDb <= -120)
        return {};
    const Envelope h = envelope(high, rules.smoothFrames);
    std::vector<bool> out(energy.size());
    std::size_t sounding = 0, tones = 0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        out[k] = h[k] - env[k] < rules.toneTiltDb;
        if (env[k] > lv.sound[k]) {
            ++sounding;
            tones += out[k] ? 1 : 0;
        }
    }
    if (double(tones) > rules.maxToneShare * double(sounding))
        return {};
    return out;
}

// Sound with no whole pause between belongs to one sentence.
std::vector<Run> joinedAcrossShortPauses(const std::vector<Run> &runs, int minPause)
{
    std::vector<Run> out;
    for (const Run &r : runs) {
        if (!out.empty() && r.a - out.back().b < minPause)
            out.back().b = std::max(out.back().b, r.b);
        else
            out.push_back(r);
    }
    return out;
}

// Bursts too short to be a sentence go to the nearer neighbour, or away when none is near.
void mergeBursts(std::vector<Run> &s, const SentenceRules &rules)
{
    for (std::size_t i = 0; i < s.size();) {
        const Run r = s[i];
        if (r.b - r.a >= rules.minSentenceFrames) {
            ++i;
            continue;
        }
        const int gapBefore = i == 0 ? -1 : r.a - s[i - 1].b;
        const int gapAfter = i + 1 == s.size() ? -1 : s[i + 1].a - r.b;
        const bool toBefore =
            gapBefore >= 0 && gapBefore <= rules.mergeReachFrames && (gapAfter < 0 || gapBefore <= gapAfter);
        const bool toAfter = !toBefore && gapAfter >= 0 && gapAfter <= rules.mergeReachFrames;
        if (toBefore)
            s[i - 1].b = r.b;
        else if (toAfter)
            s[i + 1].a = r.a;
        s.erase(s.begin() + std::ptrdiff_t(i));
        // The neighbour grew: look at it again.
        i = i > 0 ? i - 1 : 0;
    }
}

// The region to loop: a little beyond the sound, but well short of the neighbour's.
std::vector<Sentence> regions(const std::vector<Run> &runs, int n, const SentenceRules &rules)
{
    std::vector<Sentence> out;
    out.reserve(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run r = runs[i];
        const double before = (i == 0 ? r.a : rules.padShare * (r.a - runs[i - 1].b)) * kFrameSeconds;
        const double after = (i + 1 == runs.size() ? n - r.b : rules.padShare * (runs[i + 1].a - r.b)) * kFrameSeconds;
        Sentence s;
        s.onset = r.a;
        s.offset = r.b;
        s.from = std::max(0.0, r.a * kFrameSeconds - std::min(rules.padSeconds, before));
        s.to = std::min(n * kFrameSeconds, r.b * kFrameSeconds + std::min(rules.padSeconds, after));
        out.push_back(s);
    }
    return out;
}

}  // namespace

std::vector<Sentence> findSentences(std::span<const std::uint8_t> energy, bool complete, const SentenceRules &rules,
                                    std::span<const std::uint8_t> high)
{
    const int n = int(energy.size());
    if (n == 0)
        return {};
    const Envelope env = envelope(energy, rules.smoothFrames);
    const float loud = percentile(env, 0.95);
    const Levels lv = backgroundLevels(energy, env, loud, rules);
    if (loud - percentile(lv.background, 0.5) < rules.minRangeDb)
        return {};
    // In a reverberant room no sound falls faster than the room lets it die away.
    const float fall = steepFall(env, lv);
    // The louder the background, the more of each sentence's soft start and end it hides, and the
    // longer every pause seems: a comma's too.
    const float hidden = std::max(0.0f, float(rules.edgeBelowLoudDb) - (loud - percentile(lv.edge, 0.5)));
    const int minPause = std::min(rules.maxPauseFrames,
                                  rules.minPauseFrames + int(std::lround(rules.pauseFramesPerHiddenDb * hidden)));
    const bool reverberant = fall < rules.reverberantFall;
    // A reverberant room's tail levels out as nothing held does: the room has its own rules below.
    std::vector<Run> runs = withoutClicks(soundingRuns(energy, env, lv, rules, !reverberant, tonal(energy, env, high, lv, rules)), n, rules);
    // A reverberant room's tail hides no hiss or faint end: it rings on past them.
    if (!reverberant) {
        if (high.size() == energy.size())
            runs = withHissEnds(std::move(runs), high, minPause, rules);
        runs = withFaintTails(std::move(runs), energy, high, env, lv, loud, minPause, rules);
    }
    runs = joinedAcrossShortPauses(runs, minPause);
    if (reverberant)
        runs = splitInReverberantRoom(energy, runs, env, roomDecay(env, lv, rules), rules);
    mergeBursts(runs, rules);
    // A recording still growing: its last sentence may go on.
    if (!complete && !runs.empty() && n - runs.back().b < rules.minPauseFrames)
        runs.pop_back();
    return regions(runs, n, rules);
}

}  // namespace analysis
