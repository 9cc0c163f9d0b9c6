// The analysis of a file through FFmpeg in its own thread: frames on exact 10 ms steps, the
// downmix, what bad input gives, cancelling, and the sentences of a spoken lesson in noise.
#include "analysis/Analyzer.h"
#include "analysis/Decode.h"
#include "support/AudioFixtures.h"
#include "support/SpokenLesson.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>

using analysis::Analyzer;

namespace {

// Starts the analysis and waits for its end; true when it ended readable.
bool analyse(Analyzer &a, const QString &path, int deadlineMs = 60000)
{
    QSignalSpy done(&a, &Analyzer::finished);
    a.start(path);
    if (done.isEmpty() && !done.wait(deadlineMs))
        return false;
    return done.first().first().toBool();
}

std::vector<analysis::Frame> decodeAll(const QString &path, analysis::Outcome *how = nullptr,
                                       std::vector<std::uint8_t> *high = nullptr)
{
    std::vector<analysis::Frame> got;
    std::atomic<bool> cancel{false};
    analysis::DecodeSink sink;
    sink.frames = [&](const analysis::Frame *f, const std::uint8_t *h, std::size_t n) {
        got.insert(got.end(), f, f + n);
        if (high)
            high->insert(high->end(), h, h + n);
    };
    const auto o = analysis::decodeFile(QFile::encodeName(path).toStdString(), cancel, sink);
    if (how)
        *how = o;
    return got;
}

}  // namespace

TEST(Decode, FramesOnExactStepsWithPeaksAndEnergy)
{
    QTemporaryDir dir;
    // 22 050 Hz: frames of 220 and 221 samples in turn; 3.005 s ends in a part frame.
    const QString odd = dir.filePath(QStringLiteral("odd.wav"));
    ASSERT_TRUE(writeSineWav(odd, 3.005, 22050));
    const auto f = decodeAll(odd);
    EXPECT_EQ(f.size(), 301u);
    // A sine at 0.3 of full scale: peaks at -10.5 dBFS, mean square 0.045 (-13.5 dB).
    EXPECT_EQ(f[100].maxLevel(), analysis::peakLevel(0.3f));
    EXPECT_EQ(f[100].minLevel(), analysis::peakLevel(0.3f));
    EXPECT_NEAR(analysis::energyDb(f[100].energy), 10 * std::log10(0.045), 0.6);

    // Stereo in opposite phase downmixes to nothing at all.
    const QString opposite = dir.filePath(QStringLiteral("opposite.wav"));
    const qint64 n = 44100;
    ASSERT_TRUE(writeBytes(opposite, wavHeader(44100, 2, quint32(n * 4)) + pcm16(n, 2, [](qint64 i, int ch) {
                               const double v = 9000 * std::sin(i * 0.0627);
                               return std::lround(ch ? -v : v);
                           })));
    const auto o = decodeAll(opposite);
    ASSERT_EQ(o.size(), 100u);
    for (const auto &x : o)
        ASSERT_EQ(x.energy, 0);
}

TEST(Decode, TheHighBandHearsHissAndNotTheVoice)
{
    // Tones of one level, a voice's low one and a fricative's high one: the same energy in the
    // voice's band, far apart in the high band, at both rates (44 100 Hz is filtered in pairs).
    QTemporaryDir dir;
    for (const int rate : {22050, 44100}) {
        SCOPED_TRACE(rate);
        double energy[2], high[2];
        for (const int i : {0, 1}) {
            const double hz = i ? 6000 : 300;
            const QString path = dir.filePath(QStringLiteral("tone%1-%2.wav").arg(rate).arg(i));
            ASSERT_TRUE(writeBytes(path, wavHeader(quint32(rate), 1, quint32(rate * 2))
                                             + pcm16(rate, 1, [&](qint64 k, int) {
                                                   return std::lround(9000 * std::sin(2 * M_PI * hz * k / rate));
                                               })));
            std::vector<std::uint8_t> h;
            const auto f = decodeAll(path, nullptr, &h);
            ASSERT_EQ(h.size(), f.size());
            ASSERT_EQ(f.size(), 100u);
            energy[i] = analysis::energyDb(f[50].energy);
            high[i] = analysis::energyDb(h[50]);
        }
        EXPECT_NEAR(energy[0], energy[1], 1.5);
        EXPECT_GT(high[1] - high[0], 40);
    }
}

TEST(Analyzer, BadInputGivesAnEmptyWaveformAndEnds)
{
    QTemporaryDir dir;
    auto file = [&](const char *name, const QByteArray &bytes) {
        const QString p = dir.filePath(QString::fromLatin1(name));
        writeBytes(p, bytes);
        return p;
    };
    const QString wav = dir.filePath(QStringLiteral("good.wav"));
    ASSERT_TRUE(writeSineWav(wav, 2.0));
    QByteArray whole;
    {
        QFile f(wav);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        whole = f.readAll();
    }
    const struct {
        const char *what;
        QString path;
        bool readable;
    } cases[] = {
        {"no such file", dir.filePath(QStringLiteral("missing.mp3")), false},
        {"a folder", dir.path(), false},
        {"an empty file", file("empty.mp3", {}), false},
        {"text", file("notes.mp3", "Not a recording at all.\r\n"), false},
        {"a header and nothing", file("header.wav", whole.left(44)), false},
        {"cut short", file("cut.wav", whole.left(whole.size() / 3)), true},
        {"shorter than a pause", file("blip.wav", wavHeader(8000, 1, 800) + pcm16(400, 1, [](qint64 i, int) { return i % 20 < 10 ? 8000 : -8000; })), true},
        {"silence only", file("silence.wav", wavHeader(8000, 1, 160000) + QByteArray(160000, '\0')), true},
        {"noise only", file("noise.wav", wavHeader(8000, 1, 160000) + pcm16(80000, 1, [seed = 1u](qint64, int) mutable {
                           seed = seed * 1664525u + 1013904223u;
                           return int(seed >> 20) - 2048;
                       })), true},
        {"a steady tone", wav, true},
    };
    Analyzer a;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(analyse(a, c.path), c.readable);
        EXPECT_FALSE(a.running());
        EXPECT_TRUE(a.sentences().empty());
        if (!c.readable)
            EXPECT_TRUE(a.frames().empty());
    }
    // Silence: every frame there, every one silent.
    ASSERT_TRUE(analyse(a, dir.filePath(QStringLiteral("silence.wav"))));
    EXPECT_EQ(a.frames().size(), 1000u);
    EXPECT_EQ(a.lengthSeconds(), 10.0);
}

TEST(Analyzer, AnotherFileCancelsTheRunningAnalysisAndTheFileMayGoMeanwhile)
{
    QTemporaryDir dir;
    // Long enough that its analysis is still running when the next file comes.
    const QString longFile = dir.filePath(QStringLiteral("long.wav"));
    ASSERT_TRUE(writeSineWav(longFile, 1800, 8000));
    const QString shortFile = dir.filePath(QStringLiteral("short.wav"));
    ASSERT_TRUE(writeSineWav(shortFile, 1.5, 8000));

    Analyzer a;
    int added = 0;
    QObject::connect(&a, &Analyzer::framesAdded, [&](int, int n) { added += n; });
    a.start(longFile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return added > 0; }, 30000));
    ASSERT_TRUE(a.running());
    EXPECT_TRUE(analyse(a, shortFile));
    // Only the second file's frames, whatever the first one's thread still sent.
    EXPECT_EQ(a.frames().size(), 150u);
    QTest::qWait(200);
    EXPECT_EQ(a.frames().size(), 150u);

    // Deleted, then replaced by something else, while being read: it ends, and no crash.
    a.start(longFile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.frames().empty(); }, 30000));
    QFile::remove(longFile);
    writeBytes(longFile, "gone");
    QSignalSpy done(&a, &Analyzer::finished);
    ASSERT_TRUE(done.wait(120000));
    EXPECT_GE(a.frames().size(), 100u);

    // The memory kept is what the frames need: under 1 MB for an hour.
    ASSERT_TRUE(analyse(a, shortFile));
    EXPECT_LE(a.bytesKept(), 1'000'000 * 1.5 / 3600 + 400);
}

TEST(Analyzer, FindsTheSentencesOfASpokenLessonIn20dBBabble)
{
    // Six other voices talking all along, 20 dB under the speaker; six of the sentences have a
    // comma's short pause inside.
    const spoken::LessonFile f(30, 11, spoken::Noise(spoken::Noise::Babble, 20));
    ASSERT_TRUE(f.lesson) << f.why.toStdString();
    const spoken::Lesson &l = *f.lesson;

    Analyzer a;
    ASSERT_TRUE(analyse(a, f.path));
    std::vector<spoken::Span> found;
    for (const auto &s : a.sentences()) {
        found.push_back({s.onset * analysis::kFrameSeconds, s.offset * analysis::kFrameSeconds});
        // Each region reaches a little beyond its sound, no more than 100 ms.
        EXPECT_GE(s.from, found.back().onset - 0.1 - 1e-9);
        EXPECT_LE(s.to, found.back().offset + 0.1 + 1e-9);
    }
    // The babble hides soft ends: they are found later than in steady noise, and now and then
    // a burst joins a sentence (27 of 30 found here; the benchmark has the figures by condition).
    const spoken::Score s = spoken::score(l.truth, found, l.commas);
    EXPECT_GE(s.found, 0.85 * s.sentences);
    EXPECT_LE(s.median(s.onsetErrMs), 10);
    EXPECT_LE(s.median(s.offsetErrMs), 40);
    EXPECT_LE(s.p95(s.onsetErrMs), 150);
    EXPECT_LE(s.p95(s.offsetErrMs), 250);
    EXPECT_LE(s.commasSplit, 1);
    // Regions of neighbours never overlap.
    for (std::size_t i = 0; i + 1 < a.sentences().size(); ++i)
        EXPECT_LE(a.sentences()[i].to, a.sentences()[i + 1].from);
}
