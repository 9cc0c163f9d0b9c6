#pragma once
// A spoken lesson made at test time: sentences spoken by espeak-ng in several voices, joined with
// pauses of 250 to 900 ms, with pink noise at a chosen signal-to-noise ratio. Where each sentence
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
constexpr float kPeak = 0.5f;         // every sentence is brought to this peak
constexpr float kEdge = 0.005f;       // a sentence sounds from its first sample this loud to its last
constexpr double kMinPause = 0.25, kMaxPause = 0.9;

struct Line {
    const char *voice;
    int speed;   // words a minute
    const char *text;
};

// No commas: a sentence spoken in one breath, so that its only pauses are the ones put between.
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

// One sentence, trimmed to its sound and brought to kPeak.
using Clip = std::vector<float>;

// Speaks line i; nullopt (and why) when espeak-ng fails.
inline std::optional<Clip> speak(const Line &line, QString *why)
{
    QProcess p;
    p.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QString::fromLatin1(line.voice), QStringLiteral("-s"),
                                          QString::number(line.speed), QStringLiteral("--stdout"),
                                          QString::fromLatin1(line.text)});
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
    Clip c;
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
        v *= kPeak / peak;
    const auto loud = [](float v) { return std::fabs(v) >= kEdge; };
    const auto first = std::find_if(c.begin(), c.end(), loud);
    const auto last = std::find_if(c.rbegin(), c.rend(), loud).base();
    return Clip(first, last);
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
};

// The clips joined: `lead` seconds of quiet, each clip, a pause of 250 to 900 ms (the first two
// exactly 250 and 900 ms), ..., `lead` seconds of quiet. With snrDb given, pink noise whose power is
// that far below the mean power of the sentences' sound runs through the whole lesson.
inline Lesson join(const std::vector<Clip> &clips, std::uint64_t seed, std::optional<double> snrDb, double lead = 0.6)
{
    Rng rng(seed);
    Lesson l;
    auto quiet = [&l](double seconds) { l.samples.insert(l.samples.end(), std::size_t(std::lround(seconds * kRate)), 0.0f); };
    quiet(lead);
    double speechSq = 0;
    std::size_t speechN = 0;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (i > 0) {
            const double pause = i == 1 ? kMinPause : i == 2 ? kMaxPause
                                                             : kMinPause + (kMaxPause - kMinPause) * rng.uniform();
            // Whole samples: the pause is exactly what the truth says.
            const double exact = std::lround(pause * kRate) / double(kRate);
            l.pauses.push_back(exact);
            quiet(exact);
        }
        const double onset = double(l.samples.size()) / kRate;
        l.samples.insert(l.samples.end(), clips[i].begin(), clips[i].end());
        for (float v : clips[i])
            speechSq += double(v) * v;
        speechN += clips[i].size();
        l.truth.push_back({onset, double(l.samples.size()) / kRate});
    }
    quiet(lead);
    if (snrDb && speechN > 0) {
        std::vector<float> noise(l.samples.size());
        double b0 = 0, b1 = 0, b2 = 0, sq = 0;
        for (float &v : noise) {
            const double white = rng.uniform() * 2 - 1;
            b0 = 0.99765 * b0 + white * 0.0990460;
            b1 = 0.96300 * b1 + white * 0.2965164;
            b2 = 0.57000 * b2 + white * 1.0526913;
            v = float(b0 + b1 + b2 + white * 0.1848);
            sq += double(v) * v;
        }
        const double want = speechSq / double(speechN) / std::pow(10.0, *snrDb / 10);
        const double k = std::sqrt(want / (sq / double(noise.size())));
        for (std::size_t i = 0; i < noise.size(); ++i)
            l.samples[i] += float(noise[i] * k);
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
inline std::optional<Lesson> writeLesson(const QString &path, int count, std::uint64_t seed,
                                         std::optional<double> snrDb, QString *why)
{
    const auto clips = speakLines(count, why);
    if (!clips)
        return std::nullopt;
    Lesson l = join(*clips, seed, snrDb);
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

    LessonFile(int count, std::uint64_t seed, std::optional<double> snrDb)
        : lesson(writeLesson(path, count, seed, snrDb, &why)) {}
};

// How well found sentences meet the truth. A sentence counts as found when exactly one found
// sentence covers most of it and lies mostly within it; the errors are those of the found ones.
struct Score {
    int sentences = 0, found = 0, extra = 0;   // extra: found sentences that match none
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
};

inline Score score(const std::vector<Span> &truth, const std::vector<Span> &found)
{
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
            if (overlap > 0.5 * (t.offset - t.onset) && overlap > 0.5 * (found[j].offset - found[j].onset))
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
    return s;
}

}  // namespace spoken
