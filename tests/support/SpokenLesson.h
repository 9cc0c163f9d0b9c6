#pragma once
// A spoken lesson made at test time: sentences spoken by espeak-ng in several voices, joined with
// pauses of 300 to 1500 ms, some with a comma pause inside, with pink noise, six-voice babble or
// chords behind them at a chosen signal-to-noise ratio. Where each sentence
// sounds is known to the sample. Header-only, so that a benchmark can use it without the test
// framework.
#include "support/Wav.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace spoken {

constexpr int kRate = 22050;          // espeak-ng's own
constexpr float kEdge = 0.005f;       // a sentence sounds from its first sample this loud (at a
                                      // peak of 0.5) to its last
constexpr double kMinPause = 0.3, kMaxPause = 1.5;       // between sentences
constexpr double kMaxShortPause = 0.33;                  // the shortest of them, where asked for
constexpr double kMinComma = 0.12, kMaxComma = 0.22;     // inside a sentence, at its comma
constexpr double kMinPeakDb = -9, kMaxPeakDb = -3;       // each sentence's peak

struct Line {
    const char *voice;
    int speed;   // words a minute
    const char *text;
};

// The first lines have no comma: a sentence spoken in one breath, whose only pauses are the
// ones put between. The next ones have one, spoken as a short pause inside the sentence.
inline const std::vector<Line> &lines()
{
    static const std::vector<Line> l = {
        {"en-us", 150, "Every morning I wake up before my alarm clock rings."},
        {"en-gb", 160, "First I open the window and let some fresh air into the room."},
        {"en-gb-scotland", 145, "Then I make a cup of tea and eat a slice of toast."},
        {"en-us+f3", 170, "While I eat I listen to the news on the radio."},
        {"en-029", 150, "At a quarter past seven I walk to the bus stop."},
        {"en-gb-x-rp", 155, "The bus is usually full of students and office workers."},
        {"en-us", 175, "I like to read a book on the way to work."},
        {"en-gb+f2", 150, "My office is on the fourth floor of a tall building."},
        {"en-gb-scotland", 165, "We have a short meeting every Monday at nine."},
        {"en-us+m3", 140, "After lunch I often take a walk in the park nearby."},
        {"en-gb", 170, "The weather was cold and rainy all last week."},
        {"en-029", 160, "In the evening I cook dinner for my family."},
        {"en-gb-x-rp", 145, "My daughter helps me wash the vegetables."},
        {"en-us+f3", 155, "We usually watch a film or play a board game."},
        {"en-gb+f2", 175, "On Saturdays we visit my grandparents in the country."},
        {"en-us", 160, "They have a big garden with apple trees and a small pond."},
        {"en-gb-scotland", 150, "My grandfather tells stories about his years at sea."},
        {"en-029", 170, "Last summer we spent two weeks by the seaside."},
        {"en-us+m3", 155, "The hotel was small but the rooms were clean and bright."},
        {"en-gb-x-rp", 165, "Every day we swam in the sea and ate fresh fish."},
        {"en-gb", 145, "I would like to learn to play the piano one day."},
        {"en-us+f3", 150, "Practice makes perfect as my teacher always says."},
        {"en-gb+f2", 160, "Please turn off the lights when you leave the room."},
        {"en-us", 165, "See you tomorrow at the library after school."},
        {"en-gb", 155, "When the rain stopped, we went out for a long walk."},
        {"en-us+m3", 150, "If you have time tomorrow, please call your sister."},
        {"en-029", 165, "After the concert, everyone went home by taxi."},
        {"en-gb-x-rp", 160, "In the old town, the streets are narrow and quiet."},
        {"en-us+f3", 145, "Before you leave the house, check that the door is locked."},
        {"en-gb-scotland", 170, "My brother, who lives in Canada, is coming to visit."},
        {"en-gb+f2", 150, "Although it was late, the shop was still open."},
        {"en-us", 155, "On the first day of school, the children were nervous."},
        {"en-gb", 165, "Every winter, the lake freezes and people skate on it."},
        {"en-029", 145, "As soon as I got home, I made myself some soup."},
        {"en-us+m3", 170, "The train was late again, so I missed the meeting."},
        {"en-gb-x-rp", 150, "In spring, the garden is full of flowers and birds."},
        {"en-us+f3", 160, "When I was a child, we lived near the harbour."},
        {"en-gb-scotland", 155, "If it rains on Sunday, we will stay at home."},
        {"en-gb+f2", 165, "After dinner, my father likes to read the paper."},
        {"en-us", 145, "The museum is closed on Monday, but open every other day."},
        {"en-gb", 150, "At the end of the lesson, the teacher gave us homework."},
        {"en-029", 160, "While we were waiting, it started to snow."},
        {"en-us+m3", 165, "To get to the station, turn left at the bank."},
        {"en-gb-x-rp", 170, "When the film was over, nobody said a word."},
        {"en-us+f3", 150, "My grandmother, who is ninety, still works in her garden."},
        {"en-gb-scotland", 160, "Because the road was closed, we took the long way round."},
        {"en-gb+f2", 155, "On my way home, I bought some bread and cheese."},
        {"en-us", 170, "If you need any help, just ask one of us."},
    };
    return l;
}

inline int voiceCount()
{
    QStringList v;
    for (const Line &l : lines())
        if (!v.contains(QLatin1String(l.voice)))
            v << QLatin1String(l.voice);
    return int(v.size());
}

// One sentence: its clauses, each trimmed to its sound (peaks at 0.5), spoken with a comma
// pause between them when joined.
struct Clip {
    std::vector<std::vector<float>> parts;
};

// Speaks one clause; nullopt (and why) when espeak-ng fails.
inline std::optional<std::vector<float>> speakText(const char *voice, int speed, const QString &text, QString *why)
{
    QProcess p;
    p.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QString::fromLatin1(voice), QStringLiteral("-s"),
                                          QString::number(speed), QStringLiteral("--stdout"), text});
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000) || p.exitCode() != 0) {
        if (why) *why = QStringLiteral("espeak-ng failed (is it installed?): ") + QString::fromLocal8Bit(p.readAllStandardError());
        p.kill();
        return std::nullopt;
    }
    const QByteArray wav = p.readAllStandardOutput();
    // espeak-ng writes its WAV to a pipe: the data chunk runs to the end, whatever its size says.
    const qsizetype data = wav.indexOf("data", 12);
    if (data < 0 || wav.mid(22, 2) != QByteArray("\x01\x00", 2) || qFromLittleEndian<quint32>(wav.constData() + 24) != kRate) {
        if (why) *why = QStringLiteral("espeak-ng gave no mono WAV at 22050 Hz");
        return std::nullopt;
    }
    std::vector<float> c;
    for (qsizetype i = data + 8; i + 1 < wav.size(); i += 2)
        c.push_back(qFromLittleEndian<qint16>(wav.constData() + i) / 32768.0f);
    float peak = 0;
    for (float v : c)
        peak = std::max(peak, std::fabs(v));
    if (peak <= 0) {
        if (why) *why = QStringLiteral("espeak-ng spoke nothing");
        return std::nullopt;
    }
    for (float &v : c)
        v *= 0.5f / peak;
    const auto loud = [](float v) { return std::fabs(v) >= kEdge; };
    const auto first = std::find_if(c.begin(), c.end(), loud);
    const auto last = std::find_if(c.rbegin(), c.rend(), loud).base();
    return std::vector<float>(first, last);
}

// A line, clause by clause.
inline std::optional<Clip> speak(const Line &line, QString *why)
{
    Clip c;
    for (const QString &part : QString::fromLatin1(line.text).split(QStringLiteral(", "))) {
        auto s = speakText(line.voice, line.speed, part, why);
        if (!s)
            return std::nullopt;
        c.parts.push_back(std::move(*s));
    }
    return c;
}

// The first `count` lines spoken, each spoken once per process. Past the last line the lines
// come again in other voices, a little faster.
inline std::optional<std::vector<Clip>> speakLines(int count, QString *why)
{
    static std::map<int, Clip> cache;
    std::vector<Clip> out;
    const auto &l = lines();
    const int n = int(l.size());
    for (int i = 0; i < count; ++i) {
        if (!cache.count(i)) {
            Line line = l[std::size_t(i % n)];
            if (i >= n) {
                line.voice = l[std::size_t((i + 7 * (i / n)) % n)].voice;
                line.speed += 10 * (i / n);
            }
            auto c = speak(line, why);
            if (!c)
                return std::nullopt;
            cache[i] = std::move(*c);
        }
        out.push_back(cache[i]);
    }
    return out;
}

struct Span {
    double onset, offset;   // seconds
};

struct Lesson {
    std::vector<float> samples;   // mono at kRate
    std::vector<Span> truth;      // where each sentence sounds
    std::vector<double> pauses;   // the pause after each sentence but the last, seconds
    std::vector<Span> commas;     // the comma pauses inside sentences
    std::vector<double> attacks;  // where each chord of the background is struck, seconds
};

// A small deterministic generator, the same on every machine.
struct Rng {
    std::uint64_t s;
    explicit Rng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    double uniform() { return double(next() >> 11) / double(1ull << 53); }   // [0, 1)
    double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }
};

// What sounds behind the speaker, at snrDb below the mean power of the sentences' sound.
struct Noise {
    enum Kind { None, Pink, Babble, Chords } kind = None;
    double snrDb = 0;
    Noise() = default;
    Noise(Kind k, double snr) : kind(k), snrDb(snr) {}
    // Pink noise at that ratio, or none.
    Noise(std::optional<double> pinkSnrDb) : kind(pinkSnrDb ? Pink : None), snrDb(pinkSnrDb.value_or(0)) {}
};

inline std::vector<float> pinkNoise(std::size_t n, Rng &rng)
{
    std::vector<float> noise(n);
    double b0 = 0, b1 = 0, b2 = 0;
    for (float &v : noise) {
        const double white = rng.uniform() * 2 - 1;
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        v = float(b0 + b1 + b2 + white * 0.1848);
    }
    return noise;
}

// Six voices talking at once without pause: the clauses one after another, each voice starting
// elsewhere in the list and at a different moment.
inline std::vector<float> babble(std::size_t n, const std::vector<Clip> &clips, Rng &rng)
{
    std::vector<const std::vector<float> *> parts;
    for (const Clip &c : clips)
        for (const auto &p : c.parts)
            parts.push_back(&p);
    std::vector<float> out(n, 0.0f);
    if (parts.empty())
        return out;
    for (int voice = 0; voice < 6; ++voice) {
        std::size_t next = std::size_t(rng.uniform() * double(parts.size()));
        // Into its first clause by up to a second, so that the voices do not start together.
        std::size_t skip = std::size_t(rng.uniform() * double(kRate));
        for (std::size_t i = 0; i < n;) {
            const auto &p = *parts[next++ % parts.size()];
            for (std::size_t j = std::min(skip, p.size()); j < p.size() && i < n; ++j, ++i)
                out[i] += p[j];
            skip = 0;
        }
    }
    return out;
}

// Chords of three notes with a few harmonics each, a new one every 1 to 3 s, each struck
// (20 ms attack) and dying down to a held level; where each is struck goes to `attacks`.
inline std::vector<float> chords(std::size_t n, Rng &rng, std::vector<double> *attacks = nullptr)
{
    std::vector<float> out(n, 0.0f);
    static const int kRoots[] = {48, 53, 55, 57, 50, 52};   // C3 F3 G3 A3 D3 E3 (MIDI)
    for (std::size_t at = 0; at < n;) {
        const std::size_t len = std::size_t(rng.between(1.0, 3.0) * kRate);
        const int root = kRoots[rng.next() % 6];
        const bool minor = rng.uniform() < 0.4;
        if (attacks)
            attacks->push_back(double(at) / kRate);
        for (const int note : {root, root + (minor ? 3 : 4), root + 7}) {
            const double f = 440 * std::pow(2.0, (note - 69) / 12.0);
            for (std::size_t i = 0; i < len && at + i < n; ++i) {
                const double t = double(i) / kRate;
                const double env = std::min(1.0, t / 0.02) * (0.4 + 0.6 * std::exp(-t / 0.3));
                double v = 0;
                for (int h = 1; h <= 4; ++h)
                    v += std::sin(2 * M_PI * f * h * t) / h;
                out[at + i] += float(env * v);
            }
        }
        at += len;
    }
    return out;
}

// The clips joined: `lead` seconds of quiet, each clip at a peak of -9 to -3 dBFS (its clauses
// with a comma pause of 120 to 220 ms between), a pause of 300 to 1500 ms (the first two exactly
// 300 and 1500 ms; `shortShare` of the others 300 to 330 ms, the shortest a speaker leaves
// between sentences), ..., `lead` seconds of quiet, with the noise over it all.
inline Lesson join(const std::vector<Clip> &clips, std::uint64_t seed, Noise noise, double lead = 0.6,
                   double shortShare = 0)
{
    Rng rng(seed);
    Lesson l;
    // Whole samples: the pauses are exactly what the truth says.
    auto quiet = [&l](double seconds) {
        const double exact = std::lround(seconds * kRate) / double(kRate);
        l.samples.insert(l.samples.end(), std::size_t(std::lround(exact * kRate)), 0.0f);
        return exact;
    };
    auto now = [&l] { return double(l.samples.size()) / kRate; };
    quiet(lead);
    double speechSq = 0;
    std::size_t speechN = 0;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (i > 0) {
            // No draw without short pauses: the lessons made before them stay as they were.
            const bool isShort = i > 2 && shortShare > 0 && rng.uniform() < shortShare;
            l.pauses.push_back(quiet(i == 1   ? kMinPause
                                     : i == 2 ? kMaxPause
                                              : rng.between(kMinPause, isShort ? kMaxShortPause : kMaxPause)));
        }
        const float gain = float(std::pow(10.0, rng.between(kMinPeakDb, kMaxPeakDb) / 20) / 0.5);
        const double onset = now();
        for (std::size_t p = 0; p < clips[i].parts.size(); ++p) {
            if (p > 0) {
                const double from = now();
                l.commas.push_back({from, from + quiet(rng.between(kMinComma, kMaxComma))});
            }
            for (float v : clips[i].parts[p]) {
                l.samples.push_back(v * gain);
                speechSq += double(v * gain) * (v * gain);
            }
            speechN += clips[i].parts[p].size();
        }
        l.truth.push_back({onset, now()});
    }
    quiet(lead);
    if (noise.kind != Noise::None && speechN > 0) {
        const std::vector<float> bg = noise.kind == Noise::Pink     ? pinkNoise(l.samples.size(), rng)
                                      : noise.kind == Noise::Babble ? babble(l.samples.size(), clips, rng)
                                                                    : chords(l.samples.size(), rng, &l.attacks);
        double sq = 0;
        for (float v : bg)
            sq += double(v) * v;
        const double want = speechSq / double(speechN) / std::pow(10.0, noise.snrDb / 10);
        const double k = sq > 0 ? std::sqrt(want / (sq / double(bg.size()))) : 0;
        for (std::size_t i = 0; i < bg.size(); ++i)
            l.samples[i] += float(bg[i] * k);
    }
    return l;
}

// As 16-bit PCM WAV; false when the file cannot be written.
inline bool writeWav(const QString &path, const std::vector<float> &samples)
{
    const auto s16 = [&samples](qint64 i, int) {
        return std::clamp(std::lround(double(samples[std::size_t(i)]) * 32767.0), -32768L, 32767L);
    };
    return writeBytes(path, wavHeader(kRate, 1, quint32(samples.size() * 2)) + pcm16(qint64(samples.size()), 1, s16));
}

// The first `count` lines as a lesson written to path (see join); nullopt and why on failure.
inline std::optional<Lesson> writeLesson(const QString &path, int count, std::uint64_t seed, Noise noise,
                                         QString *why)
{
    const auto clips = speakLines(count, why);
    if (!clips)
        return std::nullopt;
    Lesson l = join(*clips, seed, noise);
    if (!writeWav(path, l.samples)) {
        if (why) *why = QStringLiteral("cannot write ") + path;
        return std::nullopt;
    }
    return l;
}

// A lesson written as lesson.wav in a scratch folder of its own; `lesson` empty (and `why` set)
// when it could not be made.
struct LessonFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("lesson.wav"));
    QString why;
    std::optional<Lesson> lesson;

    LessonFile(int count, std::uint64_t seed, Noise noise) : lesson(writeLesson(path, count, seed, noise, &why)) {}
    // In pink noise at that ratio.
    LessonFile(int count, std::uint64_t seed, double pinkSnrDb) : LessonFile(count, seed, Noise(Noise::Pink, pinkSnrDb)) {}
};

// How well found sentences meet the truth. A sentence counts as found when exactly one found
// sentence overlaps it, covers most of it, lies mostly within it and has each edge within 300 ms
// of the sentence's; the errors are those of the found ones.
struct Score {
    int sentences = 0, found = 0, extra = 0;   // extra: found sentences that match none
    int commas = 0, commasSplit = 0;           // comma pauses, and those a sentence ends in
    std::vector<double> onsetErrMs, offsetErrMs;   // absolute

    static double percentile(std::vector<double> v, double p)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, std::size_t(std::ceil(p * double(v.size())) - 1))];
    }
    double median(const std::vector<double> &v) const { return percentile(v, 0.5); }
    double p95(const std::vector<double> &v) const { return percentile(v, 0.95); }
    double foundShare() const { return sentences ? double(found) / sentences : 0; }
    double splitShare() const { return commas ? double(commasSplit) / commas : 0; }
};

inline Score score(const std::vector<Span> &truth, const std::vector<Span> &found, const std::vector<Span> &commas = {})
{
    constexpr double kEdgeReach = 0.3;
    Score s;
    s.sentences = int(truth.size());
    std::vector<bool> used(found.size(), false);
    for (const Span &t : truth) {
        int match = -1, covering = 0;
        for (std::size_t j = 0; j < found.size(); ++j) {
            const double overlap = std::min(t.offset, found[j].offset) - std::max(t.onset, found[j].onset);
            if (overlap <= 0)
                continue;
            ++covering;
            if (overlap >= 0.5 * (t.offset - t.onset) && overlap >= 0.5 * (found[j].offset - found[j].onset)
                && std::fabs(found[j].onset - t.onset) <= kEdgeReach && std::fabs(found[j].offset - t.offset) <= kEdgeReach)
                match = int(j);
        }
        if (match < 0 || covering != 1)
            continue;
        used[std::size_t(match)] = true;
        ++s.found;
        s.onsetErrMs.push_back(std::fabs(found[std::size_t(match)].onset - t.onset) * 1000);
        s.offsetErrMs.push_back(std::fabs(found[std::size_t(match)].offset - t.offset) * 1000);
    }
    s.extra = int(std::count(used.begin(), used.end(), false));
    // A comma pause is split when the sound found on either side of it belongs to two sentences:
    // one ends and the next begins around it.
    s.commas = int(commas.size());
    for (const Span &c : commas)
        for (std::size_t j = 0; j + 1 < found.size(); ++j)
            if (found[j].offset < c.offset + 0.1 && found[j + 1].onset > c.onset - 0.1 && found[j].offset > c.onset - 0.5
                && found[j + 1].onset < c.offset + 0.5) {
                ++s.commasSplit;
                break;
            }
    return s;
}

// How often the short pauses between sentences (up to `longest` seconds) part them: a pause is
// bridged when one found sentence runs from well inside the sentence before it to well inside
// the one after. Pauses with no sound found on one side are not counted.
struct Partings {
    int pauses = 0, parted = 0;
    double share() const { return pauses ? double(parted) / pauses : 1; }
};

inline Partings partings(const std::vector<Span> &truth, const std::vector<Span> &found, double longest = kMaxShortPause)
{
    constexpr double kInside = 0.1;
    auto overlaps = [&](const Span &t) {
        return std::any_of(found.begin(), found.end(), [&](const Span &f) { return f.onset < t.offset && f.offset > t.onset; });
    };
    Partings p;
    for (std::size_t i = 0; i + 1 < truth.size(); ++i) {
        if (truth[i + 1].onset - truth[i].offset > longest + 1e-6 || !overlaps(truth[i]) || !overlaps(truth[i + 1]))
            continue;
        ++p.pauses;
        const bool bridged = std::any_of(found.begin(), found.end(), [&](const Span &f) {
            return f.onset < truth[i].offset - kInside && f.offset > truth[i + 1].onset + kInside;
        });
        p.parted += bridged ? 0 : 1;
    }
    return p;
}

// Found sentences that start on a chord's attack (from 30 ms before it to 60 ms after) and not
// near any true start: the background taken for the voice.
inline int startsOnAttacks(const std::vector<Span> &truth, const std::vector<Span> &found, const std::vector<double> &attacks)
{
    constexpr double kNearTruth = 0.1;
    int n = 0;
    for (const Span &f : found) {
        const bool onAttack = std::any_of(attacks.begin(), attacks.end(), [&](double a) { return f.onset > a - 0.03 && f.onset < a + 0.06; });
        const bool nearTruth = std::any_of(truth.begin(), truth.end(), [&](const Span &t) { return std::fabs(f.onset - t.onset) <= kNearTruth; });
        n += onAttack && !nearTruth ? 1 : 0;
    }
    return n;
}

}  // namespace spoken
