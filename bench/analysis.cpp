// The analysis of the open media: how well it finds the sentences of a spoken lesson recorded as
// lessons are (noise, other voices, music, reverberant rooms, the telephone, mp3), beside FFmpeg's
// silencedetect at its best single setting on the same files; how long it takes on an hour-long
// mp3 beside FFmpeg's own decoding of the same file, how much it keeps, and how it disturbs the
// window's monitor tick while it runs.
// Half the pauses between sentences are as short as speakers leave them (300 to 330 ms), half
// the sentences have a comma pause (120 to 220 ms), and each lesson is made on several seeds: the
// rules were tuned on the first ones and are judged on the others. Targets, on every seed: found
// (overlap >= 50 % of both, each edge within 300 ms) >= 97 % clean, at 30 dB, on the telephone
// and in mp3; >= 93 % at 20 dB, in a room, in a hall and over music; >= 85 % at 10 dB; the short
// pauses parting their sentences >= 95 % in every condition; comma pauses parting a sentence
// <= 3 % (<= 8 % at 10 dB and in reverberant rooms); over music no sentence starting on a
// chord's attack and onset and offset p95 <= 100 ms; pooled over the found, onset and offset
// median <= 10 ms and 95th percentile <= 60 ms (ends in reverberant rooms <= 150 ms); time
// <= 1.2 x ffmpeg; <= 1 MB kept per hour; the longest gap between two ticks <= 5 ms above the
// gap without the analysis. Exit status 1 when one is missed.
// Beside the ends found, the ends in reach: where one who knew the speech apart from the
// background would end each sentence from the frames' energy, to tell what noise hides from what
// the finder misses.
//
//   analysis [--accuracy-only | --timing-only] [--seeds=N,M,...] [--rounds=N] [--dump=FOLDER]
#include "BenchSupport.h"
#include "analysis/Analyzer.h"
#include "analysis/Decode.h"
#include "app/Form1.h"
#include "media/Media.h"
#include "player/NoPlayer.h"
#include "support/SpokenLesson.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr int kSentences = 96;
constexpr std::uint64_t kSeed = 7;   // the hour-long mp3's
// The finder's rules were tuned on the first seeds and are judged on the others.
constexpr std::uint64_t kTuneSeeds[] = {1, 2};
constexpr std::uint64_t kJudgeSeeds[] = {3, 4, 5};
// The share of the pauses between sentences that are as short as speakers leave them.
constexpr double kShortShare = 0.5;
constexpr double kHourSeconds = 3600;
using bench::PlayingPlayer;

// Runs the analysis of path to its end; the seconds it took.
double analyse(analysis::Analyzer &a, const QString &path, int deadlineMs = 600000)
{
    QEventLoop loop;
    bool readable = false;
    auto c = QObject::connect(&a, &analysis::Analyzer::finished, &loop, [&](bool ok) {
        readable = ok;
        loop.quit();
    });
    QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    a.start(path);
    loop.exec();
    const double s = t.nsecsElapsed() / 1e9;
    QObject::disconnect(c);
    if (!readable)
        qFatal("the analysis of %s did not end well", qPrintable(path));
    return s;
}

bool run(const QString &program, const QStringList &args, int timeoutMs, double *seconds = nullptr)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit
        || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    if (seconds)
        *seconds = t.nsecsElapsed() / 1e9;
    return true;
}

std::vector<spoken::Span> foundSpans(const analysis::Analyzer &a)
{
    std::vector<spoken::Span> out;
    for (const auto &s : a.sentences())
        out.push_back({s.onset * analysis::kFrameSeconds, s.offset * analysis::kFrameSeconds});
    return out;
}

// A recording condition: the background mixed in, then what the room or the channel does to it.
struct Condition {
    const char *name;
    spoken::Noise noise;
    QStringList tool;      // program and arguments, IN and OUT standing for the files; empty: the WAV as it is
    const char *suffix;    // of the file the tool makes
    double minFound;       // the share to find
    bool reverberant;      // its ends are heard late
};

const std::vector<Condition> &conditions()
{
    using N = spoken::Noise;
    const QStringList ffmpeg = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", "IN"};
    static const std::vector<Condition> c = {
        {"clean", N(), {}, "wav", 0.97, false},
        {"pink 30 dB", N(N::Pink, 30), {}, "wav", 0.97, false},
        {"pink 20 dB", N(N::Pink, 20), {}, "wav", 0.93, false},
        {"pink 10 dB", N(N::Pink, 10), {}, "wav", 0.85, false},
        {"babble 20 dB", N(N::Babble, 20), {}, "wav", 0.93, false},
        {"babble 10 dB", N(N::Babble, 10), {}, "wav", 0.85, false},
        {"chords 20 dB", N(N::Chords, 20), {}, "wav", 0.93, false},
        // sox's reverb: 60 dB of decay in about 0.58 s and 1.7 s, measured on a noise burst.
        {"room reverb", N(), {"sox", "IN", "OUT", "reverb", "65", "50", "40", "remix", "-"}, "wav", 0.93, true},
        {"hall reverb", N(), {"sox", "IN", "OUT", "reverb", "85", "50", "88", "remix", "-"}, "wav", 0.93, true},
        {"telephone", N(), ffmpeg + QStringList{"-af", "highpass=f=300,lowpass=f=3400", "-ar", "8000", "-c:a", "pcm_mulaw", "OUT"},
         "wav", 0.97, false},
        {"mp3 32k mono", N(), ffmpeg + QStringList{"-c:a", "libmp3lame", "-b:a", "32k", "OUT"}, "mp3", 0.97, false},
        {"mp3 128k stereo", N(), ffmpeg + QStringList{"-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "128k", "OUT"},
         "mp3", 0.97, false},
    };
    return c;
}

// silencedetect's sound: what lies between the silences it reports.
std::vector<spoken::Span> silencedetectSpans(const QString &file, double noiseDb, double seconds)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-nostdin", "-i", file, "-af",
                                       QStringLiteral("silencedetect=n=%1dB:d=%2").arg(noiseDb).arg(seconds), "-f", "null", "-"});
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        qFatal("ffmpeg silencedetect failed on %s", qPrintable(file));
    std::vector<spoken::Span> out;
    double soundFrom = 0;
    bool inSilence = false;
    for (const QByteArray &line : p.readAllStandardError().split('\n')) {
        const int st = line.indexOf("silence_start: "), en = line.indexOf("silence_end: ");
        if (st >= 0) {
            const double t = line.mid(st + 15).trimmed().split(' ').first().toDouble();
            if (t > soundFrom)
                out.push_back({soundFrom, t});
            inSilence = true;
        } else if (en >= 0) {
            soundFrom = line.mid(en + 13).trimmed().split(' ').first().toDouble();
            inSilence = false;
        }
    }
    if (!inSilence)
        out.push_back({soundFrom, 1e9});   // sound to the end
    return out;
}

struct Setting {
    double noiseDb, seconds;
};

std::vector<Setting> silencedetectSettings()
{
    std::vector<Setting> s;
    for (const double n : {-60.0, -50.0, -45.0, -40.0, -35.0, -30.0, -25.0, -20.0})
        for (const double d : {0.2, 0.25, 0.3})
            s.push_back({n, d});
    return s;
}

// F1 of found sentences: found among the true ones and among all those given.
double f1(int found, int truth, int given)
{
    return found ? 2.0 * found / (truth + given) : 0;
}

// How far under the background the ends in reach may lie, dB.
constexpr double kReachDb[] = {0, 6};

struct Pooled {
    std::vector<double> onset, offset, reverbOffset;
};

// Where each sentence's end would be found by one who knew the speech apart from the background:
// the end of its last frame (10 ms) whose speech stands no more than `belowDb` under the
// background mixed into that same frame. How far that lies from the true end (ms), for every
// sentence: what ends stay in reach of the frames' energy when the background hides the rest.
std::vector<double> endsInReach(const spoken::Lesson &mixed, const std::vector<float> &speech, double belowDb)
{
    constexpr int kFrame = spoken::kRate / 100;
    const double share = std::pow(10.0, belowDb / 10);
    auto power = [&](std::size_t from, bool background) {
        double sq = 0;
        for (std::size_t i = from; i < std::min(from + kFrame, speech.size()); ++i) {
            const double v = background ? mixed.samples[i] - speech[i] : speech[i];
            sq += v * v;
        }
        return sq;
    };
    std::vector<double> out;
    for (const spoken::Span &t : mixed.truth) {
        const std::size_t first = std::size_t(t.onset * spoken::kRate) / kFrame;
        std::size_t last = first;
        for (std::size_t k = first; k * kFrame < std::size_t(t.offset * spoken::kRate); ++k) {
            const double sp = power(k * kFrame, false);
            if (sp > 0 && sp * share >= power(k * kFrame, true))
                last = k;
        }
        out.push_back(std::fabs((last + 1) * double(kFrame) / spoken::kRate - t.offset) * 1000);
    }
    return out;
}

// The share of the short pauses between sentences (300 to 330 ms) that must part them, in every
// condition; the share of comma pauses that may part a sentence, by how hard the condition is.
constexpr double kMinParted = 0.95;
double maxCommaSplit(const Condition &c) { return c.reverberant || c.noise.snrDb == 10 ? 0.08 : 0.03; }
// Over music: no sentence may start on a chord's attack, and both ends stay this close (p95, ms).
constexpr double kMusicEdgeP95 = 100;

// One condition of one seed: ours, silencedetect's at every setting, the ends in reach.
struct Done {
    spoken::Lesson lesson;
    spoken::Score ours;
    spoken::Partings parted;
    int onAttacks = 0;
    std::vector<std::vector<spoken::Span>> peer;   // by setting
    std::vector<std::vector<double>> reach;        // by kReachDb: the ends in reach of the energy
};

// What a row misses, or "ok".
QString verdict(const Condition &c, const Done &d)
{
    QStringList missed;
    const spoken::Score &s = d.ours;
    if (s.foundShare() < c.minFound)
        missed << QStringLiteral("found");
    if (d.parted.share() < kMinParted)
        missed << QStringLiteral("pauses");
    if (s.splitShare() > maxCommaSplit(c))
        missed << QStringLiteral("commas");
    if (c.noise.kind == spoken::Noise::Chords
        && (d.onAttacks > 0 || s.p95(s.onsetErrMs) > kMusicEdgeP95 || s.p95(s.offsetErrMs) > kMusicEdgeP95))
        missed << QStringLiteral("chords");
    return missed.isEmpty() ? QStringLiteral("ok") : missed.join(QLatin1Char(',')) + QStringLiteral(" MISSED");
}

void printRow(const char *name, const Done &d, const spoken::Score &peer, const QString &verdict)
{
    const spoken::Score &s = d.ours;
    std::printf("%-16s %4d/%-3d %5d %5.1f %5.1f %5.1f %5.1f %4d/%-3d %4d/%-3d %4d  %4d/%-3d %5d  %s\n", name, s.found,
                s.sentences, s.extra, s.median(s.onsetErrMs), s.p95(s.onsetErrMs), s.median(s.offsetErrMs),
                s.p95(s.offsetErrMs), s.commasSplit, s.commas, d.parted.parted, d.parted.pauses, d.onAttacks, peer.found,
                peer.sentences, peer.extra, qPrintable(verdict));
}

// The lesson of one condition and seed, made and analysed; its frames written to dumpDir when given.
Done analyseCondition(const Condition &c, const std::vector<spoken::Clip> &clips, std::uint64_t seed,
                      const std::vector<float> &speech, const QString &dir, const QString &dumpDir,
                      const std::vector<Setting> &settings)
{
    spoken::Lesson l = spoken::join(clips, seed, c.noise, 0.6, kShortShare);
    const QString wav = dir + QStringLiteral("/lesson.wav");
    if (!spoken::writeWav(wav, l.samples))
        qFatal("cannot write %s", qPrintable(wav));
    QString file = wav;
    if (!c.tool.isEmpty()) {
        file = dir + QStringLiteral("/made.") + QLatin1String(c.suffix);
        QStringList args = c.tool.mid(1);
        args.replaceInStrings(QRegularExpression(QStringLiteral("^IN$")), wav);
        args.replaceInStrings(QRegularExpression(QStringLiteral("^OUT$")), file);
        if (!run(c.tool.first(), args, 300000))
            qFatal("could not make the %s lesson", c.name);
    }
    analysis::Analyzer a;
    analyse(a, file);
    if (!dumpDir.isEmpty()) {
        // The frames' energy and the truth, for looking at one condition closely.
        QFile f(dumpDir + QStringLiteral("/seed%1_").arg(seed)
                + QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        if (f.open(QIODevice::WriteOnly)) {
            // The energy, then the high band's, decoded again: the analysis keeps no high band.
            QByteArray e, h;
            const std::atomic<bool> never{false};
            analysis::DecodeSink sink;
            sink.frames = [&](const analysis::Frame *f, const std::uint8_t *hi, std::size_t n) {
                for (std::size_t i = 0; i < n; ++i) {
                    e.append(char(f[i].energy));
                    h.append(char(hi[i]));
                }
            };
            analysis::decodeFile(QFile::encodeName(file).toStdString(), never, sink);
            QByteArray t = QByteArray::number(qsizetype(e.size())) + '\n';
            for (const auto &sp : l.truth)
                t += "s " + QByteArray::number(sp.onset, 'f', 4) + ' ' + QByteArray::number(sp.offset, 'f', 4) + '\n';
            for (const auto &sp : l.commas)
                t += "c " + QByteArray::number(sp.onset, 'f', 4) + ' ' + QByteArray::number(sp.offset, 'f', 4) + '\n';
            for (const double at : l.attacks)
                t += "a " + QByteArray::number(at, 'f', 4) + '\n';
            f.write(t + e + h);
        }
    }
    const auto found = foundSpans(a);
    Done d{l, spoken::score(l.truth, found, l.commas), spoken::partings(l.truth, found),
           spoken::startsOnAttacks(l.truth, found, l.attacks), {}, {}};
    if (!c.reverberant)
        for (const double below : kReachDb)
            d.reach.push_back(endsInReach(l, speech, below));
    for (const Setting &st : settings)
        d.peer.push_back(silencedetectSpans(file, st.noiseDb, st.seconds));
    return d;
}

// The tables by condition, one for each seed, ours beside silencedetect's best single setting
// over them all; true when every target is met on every seed.
bool accuracy(const QString &dir, const std::vector<std::uint64_t> &seeds, const QString &dumpDir)
{
    QString why;
    const auto clips = spoken::speakLines(kSentences, &why);
    if (!clips)
        qFatal("%s", qPrintable(why));
    std::printf("%d sentences spoken by espeak-ng in %d voices (half of them with a comma pause of 120 to 220 ms), "
                "peaks of -9 to -3 dBFS, pauses of 300 to 1500 ms, half of them 300 to 330 ms\n",
                kSentences, spoken::voiceCount());
    const auto settings = silencedetectSettings();
    std::vector<std::vector<Done>> bySeed;
    for (const std::uint64_t seed : seeds) {
        // The speech alone, where the lessons mix in their background: the same clips at the same places.
        const std::vector<float> speech = spoken::join(*clips, seed, spoken::Noise(), 0.6, kShortShare).samples;
        std::vector<Done> done;
        for (const Condition &c : conditions())
            done.push_back(analyseCondition(c, *clips, seed, speech, dir, dumpDir, settings));
        bySeed.push_back(std::move(done));
    }

    // silencedetect's best single setting: the highest F1 over all the conditions and seeds together.
    std::size_t best = 0;
    double bestF1 = -1;
    for (std::size_t i = 0; i < settings.size(); ++i) {
        int found = 0, truth = 0, given = 0;
        for (const auto &done : bySeed)
            for (const Done &d : done) {
                const spoken::Score s = spoken::score(d.lesson.truth, d.peer[i]);
                found += s.found;
                truth += s.sentences;
                given += s.found + s.extra;
            }
        if (f1(found, truth, given) > bestF1) {
            bestF1 = f1(found, truth, given);
            best = i;
        }
    }
    std::printf("silencedetect's best single setting over all conditions and seeds: n=%.0fdB d=%.2f (F1 %.2f)\n",
                settings[best].noiseDb, settings[best].seconds, bestF1);
    std::printf("targets: found >= 97 %% clean, 30 dB, telephone, mp3; >= 93 %% 20 dB, rooms, music; >= 85 %% 10 dB; "
                "short pauses parted >= 95 %%; commas split <= 3 %% (<= 8 %% at 10 dB and in rooms); over music no "
                "start on a chord's attack and both ends' p95 <= 100 ms\n");
    bool ok = true;
    Pooled pooled;
    int found = 0, truth = 0, given = 0, peerFound = 0, peerGiven = 0;
    std::vector<std::vector<double>> reachPooled(std::size(kReachDb));
    for (std::size_t si = 0; si < seeds.size(); ++si) {
        const bool tuned = std::find(std::begin(kTuneSeeds), std::end(kTuneSeeds), seeds[si]) != std::end(kTuneSeeds);
        std::printf("\nseed %llu (%s)\n", (unsigned long long)seeds[si], tuned ? "tuned on" : "judged on");
        std::printf("%-16s %8s %5s %5s %5s %5s %5s %8s %8s %4s  %8s %5s\n", "", "found", "extra", "on", "on", "off",
                    "off", "commas", "pauses", "on a", "silence-", "");
        std::printf("%-16s %8s %5s %5s %5s %5s %5s %8s %8s %4s  %8s %5s\n", "condition", "", "", "med", "p95", "med",
                    "p95", "split", "parted", "chord", "detect", "extra");
        for (std::size_t i = 0; i < bySeed[si].size(); ++i) {
            const Condition &c = conditions()[i];
            const Done &d = bySeed[si][i];
            const spoken::Score &s = d.ours;
            const spoken::Score peer = spoken::score(d.lesson.truth, d.peer[best]);
            const QString v = verdict(c, d);
            ok = ok && v == QStringLiteral("ok");
            printRow(c.name, d, peer, v);
            pooled.onset.insert(pooled.onset.end(), s.onsetErrMs.begin(), s.onsetErrMs.end());
            auto &off = c.reverberant ? pooled.reverbOffset : pooled.offset;
            off.insert(off.end(), s.offsetErrMs.begin(), s.offsetErrMs.end());
            found += s.found;
            truth += s.sentences;
            given += s.found + s.extra;
            peerFound += peer.found;
            peerGiven += peer.found + peer.extra;
            for (std::size_t r = 0; r < d.reach.size(); ++r)
                reachPooled[r].insert(reachPooled[r].end(), d.reach[r].begin(), d.reach[r].end());
        }
    }
    const double onMed = spoken::Score::percentile(pooled.onset, 0.5), onP95 = spoken::Score::percentile(pooled.onset, 0.95);
    const double offMed = spoken::Score::percentile(pooled.offset, 0.5), offP95 = spoken::Score::percentile(pooled.offset, 0.95);
    const double revMed = spoken::Score::percentile(pooled.reverbOffset, 0.5),
                 revP95 = spoken::Score::percentile(pooled.reverbOffset, 0.95);
    std::printf("\nover the found, every seed: onset median %.1f ms, p95 %.1f ms; offset median %.1f ms, p95 %.1f ms; "
                "in reverberant rooms offset median %.1f ms, p95 %.1f ms; F1 %.3f, silencedetect's %.3f\n",
                onMed, onP95, offMed, offP95, revMed, revP95, f1(found, truth, given), f1(peerFound, truth, peerGiven));
    // Beside ours, the ends a finder that knew the speech would reach with the frames' energy.
    std::printf("ends in reach of the energy (the last frame of speech no more than 0 / 6 dB under the background in "
                "it), offset p95 pooled as ours (no reverberant room): %.0f / %.0f ms, ours %.1f ms\n",
                spoken::Score::percentile(reachPooled[0], 0.95), spoken::Score::percentile(reachPooled[1], 0.95),
                spoken::Score::percentile(pooled.offset, 0.95));
    const bool edges = onMed <= 10 && onP95 <= 60 && offMed <= 10 && offP95 <= 60 && revMed <= 150 && revP95 <= 150;
    std::printf("verdict: by condition and seed %s, pooled edges %s\n", ok ? "ok" : "MISSED", edges ? "ok" : "MISSED");
    return ok && edges;
}

// An hour of the lesson (at 20 dB), looped, as a 128 kbit/s stereo mp3; made once and kept
// beside the benchmark.
QString hourLongMp3()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    const QString mp3 = dir + QStringLiteral("/hour.mp3");
    if (QFileInfo(mp3).size() > 0)
        return mp3;
    QDir().mkpath(dir);
    QString why;
    const auto clips = spoken::speakLines(kSentences, &why);
    if (!clips)
        qFatal("%s", qPrintable(why));
    const QString wav = dir + QStringLiteral("/lesson20.wav");
    if (!spoken::writeWav(wav, spoken::join(*clips, kSeed, spoken::Noise(spoken::Noise::Pink, 20)).samples))
        qFatal("cannot write %s", qPrintable(wav));
    std::printf("making %s (once; a minute or two)\n", qPrintable(mp3));
    std::fflush(stdout);
    const QString part = mp3 + QStringLiteral(".part");
    if (!run(QStringLiteral("ffmpeg"),
             {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-stream_loop", "-1", "-i", wav, "-t",
              QString::number(kHourSeconds), "-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "128k",
              "-compression_level", "7", "-f", "mp3", part},
             900000)
        || !QFile::rename(part, mp3))
        qFatal("could not make the hour-long mp3");
    QFile::remove(wav);
    return mp3;
}

using Gaps = bench::TickGaps;

// The window on a player that plays on: the gaps between its monitor's ticks while `work` runs
// the event loop.
template <class Work>
Gaps tickGaps(Work work)
{
    QTemporaryDir dir;
    PlayingPlayer mp;
    NoDialogs dlg;
    Form1 w(mp, dlg, dir.path());
    w.show();
    QApplication::processEvents();
    Gaps g;
    g.watch(w.Timer1);
    work(w);
    return g;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    analysis::quietDecoderLog();
    bool accuracyOnly = false, timingOnly = false;
    int rounds = 3;
    std::vector<std::uint64_t> seeds(std::begin(kTuneSeeds), std::end(kTuneSeeds));
    seeds.insert(seeds.end(), std::begin(kJudgeSeeds), std::end(kJudgeSeeds));
    QString dumpDir;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--accuracy-only"))
            accuracyOnly = true;
        else if (!std::strcmp(argv[i], "--timing-only"))
            timingOnly = true;
        else if (!std::strncmp(argv[i], "--seeds=", 8)) {
            seeds.clear();
            for (const QByteArray &n : QByteArray(argv[i] + 8).split(','))
                seeds.push_back(n.toULongLong());
        }
        else if (!std::strncmp(argv[i], "--dump=", 7))
            dumpDir = QString::fromLocal8Bit(argv[i] + 7);
        else if (!std::strncmp(argv[i], "--rounds=", 9))
            rounds = std::max(1, std::atoi(argv[i] + 9));
    }

    QTemporaryDir tmp;
    bool ok = timingOnly || accuracy(tmp.path(), seeds, dumpDir);
    if (accuracyOnly)
        return ok ? 0 : 1;

    const QString mp3 = hourLongMp3();
    // FFmpeg at the niceness the analysis decodes at, so that a busy machine weighs both alike.
    const QStringList ffmpeg = {"-n", QString::number(analysis::Analyzer::kWorkerNice), "ffmpeg", "-hide_banner",
                                "-loglevel", "error", "-nostdin", "-i", mp3, "-f", "null", "-"};
    std::vector<double> mine, theirs;
    std::size_t kept = 0;
    double length = 0;
    for (int i = 0; i < rounds; ++i) {
        // Alternate, so that neither side always runs on a warmer or busier machine.
        double f = 0;
        auto ours = [&] {
            analysis::Analyzer a;
            mine.push_back(analyse(a, mp3));
            kept = a.bytesKept();
            length = a.lengthSeconds();
        };
        if (i % 2)
            ours();
        if (!run(QStringLiteral("nice"), ffmpeg, 900000, &f))
            return 2;
        theirs.push_back(f);
        if (i % 2 == 0)
            ours();
    }
    const double best = *std::min_element(mine.begin(), mine.end());
    const double bestFf = *std::min_element(theirs.begin(), theirs.end());
    const double ratio = best / bestFf;
    const double kbPerHour = kept / 1000.0 * kHourSeconds / std::max(1.0, length);

    // The monitor's ticks with the analysis of the hour running in the window, and without.
    std::vector<Gaps> with, without;
    double withSeconds = 0;
    for (int i = 0; i < rounds; ++i) {
        with.push_back(tickGaps([&](Form1 &w) {
            QEventLoop loop;
            bool done = false;
            QObject::connect(&w.analysis(), &analysis::Analyzer::finished, &loop, [&] {
                done = true;
                loop.quit();
            });
            QElapsedTimer t;
            t.start();
            media::LoadAudio(w.ctx(), mp3);
            if (!done)   // a file that cannot be read ends at once
                loop.exec();
            withSeconds = t.nsecsElapsed() / 1e9;
        }));
        without.push_back(tickGaps([&](Form1 &) { bench::runFor(withSeconds); }));
    }
    auto quietest = [](const std::vector<Gaps> &v) {
        double m = 1e9;
        for (const Gaps &g : v)
            m = std::min(m, g.longestMs);
        return m;
    };
    const double gapWith = quietest(with), gapWithout = quietest(without);

    std::printf("\nan hour-long mp3 (%.1f MB, 44.1 kHz stereo, 128 kbit/s), %d rounds each, best of each:\n",
                QFileInfo(mp3).size() / 1e6, rounds);
    std::printf("%-34s %10s\n", "", "seconds");
    std::printf("%-34s %10.2f\n", "ffmpeg -i FILE -f null -", bestFf);
    std::printf("%-34s %10.2f   ratio %.2f (target <= 1.2)\n", "analysis (decode, frames, sentences)", best, ratio);
    std::printf("kept for the hour: %zu bytes, %.0f KB per hour (target <= 1000 KB)\n", kept, kbPerHour);
    std::printf("longest gap between monitor ticks, quietest of %d rounds: %.1f ms with the analysis running, "
                "%.1f ms without (difference %.1f ms, target <= 5 ms)\n",
                rounds, gapWith, gapWithout, gapWith - gapWithout);
    for (int i = 0; i < rounds; ++i)
        std::printf("  round %d: with %.1f ms (%d ticks), without %.1f ms (%d ticks)\n", i + 1, with[size_t(i)].longestMs,
                    with[size_t(i)].ticks, without[size_t(i)].longestMs, without[size_t(i)].ticks);
    // No ticks at all would be no measure: a gap is timed only between ticks that happened.
    bool ticked = true;
    for (int i = 0; i < rounds; ++i)
        ticked = ticked && with[size_t(i)].ticks > 1 && without[size_t(i)].ticks > 1;
    const bool fast = ratio <= 1.2, small = kbPerHour <= 1000, smooth = ticked && gapWith - gapWithout <= 5;
    ok = ok && fast && small && smooth;
    std::printf("verdict: time %s, memory %s, tick gap %s\n", fast ? "ok" : "MISSED", small ? "ok" : "MISSED",
                smooth ? "ok" : ticked ? "MISSED" : "NOT MEASURED (no ticks)");
    return ok ? 0 : 1;
}
