// Loading and saving a large dictation text, against Qt's own setPlainText of the same text,
// and the cost of the save entries' enabling rule on that text (it runs every 20 ms).
#include "BenchSupport.h"
#include "codec/TextCodec.h"
#include "core/AppCtx.h"
#include "core/CommonDialog.h"
#include "support/NoDialogs.h"
#include "app/Menus.h"
#include "media/Media.h"
#include "player/NoPlayer.h"
#include "text/TextFiles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // With seven runs this is the fourth sorted value; for an even count it takes the upper of the
    // two middle values.
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    // 200,000 lines, about 10 MB, ASCII and Chinese mixed, a few lone LFs among them.
    const QStringList words = {"listen", "and", "write", "听写", "第一课", "sentence", "复读", "again",
                               "the", "录音", "practice", "每天"};
    QString source;
    for (int i = 0; i < 200000; ++i) {
        QString line = QString::number(i) + QLatin1Char(' ');
        // Appends words until the line reaches 29 + i % 17 characters, so line lengths vary
        // between 29 and about 45 plus one word; the stride of 5 over 12 words varies the order.
        for (int w = 0; line.size() < 29 + (i % 17); ++w)
            line += words[(i + w * 5) % words.size()] + QLatin1Char(' ');
        if (i % 1000 == 999)
            line += QLatin1Char('\n');
        source += line + QLatin1String("\r\n");
    }
    const QByteArray fileBytes = codec::encode(source, codec::Encoding::Utf8);

    QTemporaryDir dir;
    const QString path = dir.filePath("lesson.txt");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(fileBytes) != fileBytes.size())
            return 1;
    }
    // What the document ends up holding, handed to Qt directly: the floor for any load.
    QString floorText = source;
    floorText.replace(QChar(u'\n'), QChar(0x2028)).replace(QLatin1String("\r\u2028"), QLatin1String("\n"));

    const int reps = 7;
    std::vector<double> tDecode, tFloor, tLoad, tSave, tPane;
    QWidget window;
    NoPlayer mp;
    NoDialogs dlg;
    CommonDialog Cd{dlg};
    Form1State st;
    QComboBox combo(&window);
    FileList files;
    QPlainTextEdit saved(&window);
    // Each call uses a fresh box, and the box is destroyed outside the timed span.
    auto timeFloor = [&] {
        QPlainTextEdit box(&window);
        QElapsedTimer t;
        t.start();
        box.setPlainText(floorText);
        tFloor.push_back(t.nsecsElapsed() / 1e6);
    };
    for (int r = 0; r < reps; ++r) {
        {
            QElapsedTimer t;
            t.start();
            // Timed alone to show the share of loadf spent decoding; the result is discarded.
            const QString d = codec::decode(fileBytes).text;
            tDecode.push_back(t.nsecsElapsed() / 1e6);
        }
        // Alternate which goes first, so neither pays for the other's freed memory alone.
        if (r % 2 == 0)
            timeFloor();
        QPlainTextEdit box(&window);
        QElapsedTimer t;
        t.start();
        if (!text::loadf(box, path))
            return 1;
        tLoad.push_back(t.nsecsElapsed() / 1e6);
        if (r % 2 == 1)
            timeFloor();

        t.restart();
        const QString pane = text::paneText(box);
        tPane.push_back(t.nsecsElapsed() / 1e6);
        // The pane must give back the source exactly, CRLFs and lone LFs included.
        if (pane != source) {
            std::fprintf(stderr, "loaded text differs from the file\n");
            return 1;
        }

        // Built anew each run because the loaded box is different each time.
        AppCtx c{st, mp, dlg, Cd, box, saved, combo, files, window};
        t.restart();
        // Each run overwrites the same output file.
        if (!text::savf(c, dir.filePath("out.txt")))
            return 1;
        tSave.push_back(t.nsecsElapsed() / 1e6);
    }

    // One tick's enabling check on the loaded text.
    QPlainTextEdit box(&window);
    // Loaded outside the timing, so only the rule itself is measured.
    text::loadf(box, path);
    QAction save, saveAs;
    const int ticks = 100000;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < ticks; ++i)
        applyEnablingRule(&save, &saveAs, i & 1, box);
    // Nanoseconds divided by 1e3 give microseconds, averaged over all ticks.
    const double tickUs = t.nsecsElapsed() / 1e3 / ticks;

    const double floorMs = median(tFloor), loadMs = median(tLoad);
    std::printf("text: %d lines, %.1f MB (median of %d runs)\n", 200000, fileBytes.size() / 1048576.0, reps);
    std::printf("%-40s %10s\n", "step", "time");
    std::printf("%-40s %8.1f ms\n", "QPlainTextEdit::setPlainText (floor)", floorMs);
    std::printf("%-40s %8.1f ms\n", "loadf", loadMs);
    std::printf("%-40s %8.1f ms\n", "  of which decoding", median(tDecode));
    std::printf("%-40s %8.1f ms\n", "paneText", median(tPane));
    std::printf("%-40s %8.1f ms\n", "savf", median(tSave));
    std::printf("%-40s %8.3f us\n", "enabling rule, one tick", tickUs);
    // With a 400 ms floor, loading may take up to 600 ms; 50 µs is a quarter of one percent of the
    // 20 ms tick period.
    const bool loadMet = loadMs / floorMs <= 1.5, tickMet = tickUs < 50;
    std::printf("load / floor: %.2f (target <= 1.5): %s\n", loadMs / floorMs, loadMet ? "ok" : "MISSED");
    std::printf("tick: %s (target < 50 us)\n", tickMet ? "ok" : "SLOW");
    return loadMet && tickMet ? 0 : 1;
}
