// The dictation check of a 10,000-word reference against a dictation with one word in ten wrong
// (changed, misspelt, left out or added), beside GNU wdiff comparing the same two texts word by
// word in the same run. The check must answer while the learner waits: 50 ms at the most. The
// target is held to the processor time the check takes (this machine may be shared: its wall time
// is printed beside it).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include "lesson/Check.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

bool writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    const QByteArray bytes = text.toUtf8();
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    const QStringList vocab = QStringLiteral(
        "every morning I wake up at half past six a few minutes before my alarm clock rings first open the "
        "window and let some fresh air into room then make cup of tea eat slice toast with honey while listen "
        "to news on radio quarter seven put coat walk bus stop driver knows me well we talk about weather "
        "city is quiet this early shops are still closed streets empty school children wait for their friends "
        "office building stands near river colleagues arrive later usually answer letters read reports lunch "
        "canteen afternoon meetings long evening cook dinner call mother sister phone watch film book sleep "
        "colour centre travelled it's don't won't can't twenty one hundred")
                                  .split(u' ');
    std::mt19937 rng(2024);
    auto pick = [&] { return vocab[int(rng() % unsigned(vocab.size()))]; };

    // 1,000 sentences of 10 words; the dictation of each word: right 90 %, else one of four faults.
    std::vector<QString> reference;
    QString referenceText, typed;
    int faults = 0;
    for (int s = 0; s < 1000; ++s) {
        QStringList ref, mine;
        for (int w = 0; w < 10; ++w) {
            const QString word = pick();
            ref << word;
            if (rng() % 10 != 0) {
                mine << word;
                continue;
            }
            ++faults;
            switch (rng() % 4) {
            case 0: mine << pick(); break;                                                // another word
            case 1: mine << (word.size() > 2 ? QString(word).remove(1, 1) : word + u'e'); break;   // misspelt
            case 2: break;                                                                 // left out
            case 3: mine << word << pick(); break;                                         // one added
            }
        }
        reference.push_back(ref.join(u' ') + u'.');
        referenceText += reference.back() + u'\n';
        typed += mine.join(u' ') + QStringLiteral(". ");
    }

    const int reps = 9;
    std::vector<double> ours, oursCpu;
    lesson::CheckResult result;
    for (int r = 0; r < reps; ++r) {
        QElapsedTimer t;
        t.start();
        const double cpu0 = threadMs();
        result = lesson::checkDictation(reference, typed);
        oursCpu.push_back(threadMs() - cpu0);
        ours.push_back(t.nsecsElapsed() / 1e6);
    }

    // GNU wdiff on the same two texts, as files, one whole process a run.
    double theirs = -1;
    const QString wdiff = QStandardPaths::findExecutable(QStringLiteral("wdiff"));
    QTemporaryDir dir;
    const QString refPath = dir.filePath(QStringLiteral("reference.txt")), typedPath = dir.filePath(QStringLiteral("typed.txt"));
    if (!wdiff.isEmpty() && writeFile(refPath, referenceText) && writeFile(typedPath, typed)) {
        std::vector<double> runs;
        for (int r = 0; r < reps; ++r) {
            QProcess p;
            QElapsedTimer t;
            t.start();
            p.start(wdiff, {QStringLiteral("--statistics"), refPath, typedPath});
            // wdiff exits 1 when the texts differ.
            if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() > 1) {
                std::fprintf(stderr, "wdiff failed: %s\n", p.readAllStandardError().constData());
                break;
            }
            runs.push_back(t.nsecsElapsed() / 1e6);
            p.readAllStandardOutput();
        }
        if (!runs.empty())
            theirs = median(runs);
    }

    const double oursMs = median(ours), oursCpuMs = median(oursCpu);
    std::printf("reference: 10000 words in %zu sentences (%d as written); dictation: %d "
                "words wrong (%.1f %%)\n",
                reference.size(), result.words, faults, faults / 100.0);
    std::printf("check: %d correct, %d near misses, %d extra words, accuracy %d %% (median of %d runs)\n", result.correct,
                result.near, result.extra, result.percent(), reps);
    std::printf("%-46s %10s\n", "step", "time");
    std::printf("%-46s %8.1f ms\n", "Velmora check (fold, align, marks), processor", oursCpuMs);
    std::printf("%-46s %8.1f ms\n", "Velmora check, wall", oursMs);
    if (theirs >= 0) {
        std::printf("%-46s %8.1f ms\n", "GNU wdiff, the same texts (whole process)", theirs);
        std::printf("ours / wdiff: %.2f\n", oursMs / theirs);
    } else {
        std::printf("%-46s %10s\n", "GNU wdiff", "not found");
    }
    const bool met = oursCpuMs <= 50 && result.problem == lesson::CheckProblem::None;
    std::printf("check: %s (target <= 50 ms)\n", met ? "ok" : "MISSED");
    return met ? 0 : 1;
}
