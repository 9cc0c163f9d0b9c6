// Printing the text pane to PDF: our page loop and formatter against Qt's own
// QTextDocument::print of the same text, at 1,000 and 2,000 pages.
#include "BenchSupport.h"
#include "text/PageFormatter.h"
#include "text/Print.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <clocale>
#include <cstdio>

namespace {

// Dictation-like text: sentences of varying length, some wrapping, a blank line now and then,
// Chinese and Latin mixed.
QString makeText(int paragraphs)
{
    // Paragraph i starts i words into this 13-word cycle, so neighbouring paragraphs begin with
    // different words.
    static const QStringList words = {"listen", "again", "and", "write", "what", "you", "hear",
                                      "sentence", "by", "sentence", "until", "it", "sticks"};
    QStringList paras;
    paras.reserve(paragraphs);
    for (int i = 0; i < paragraphs; ++i) {
        // Paragraphs 4, 15, 26 and so on are left empty, which gives the blank lines.
        if (i % 11 == 4) {
            paras << QString();
            continue;
        }
        QString s = QStringLiteral("%1. ").arg(i);
        if (i % 7 == 3)
            s += QStringLiteral("一句一句地听写，直到听懂为止。");
        // Word counts run from 4 to 33; for example, i = 2 gives 4 + 26 = 30 words and i = 3 gives
        // 4 + 39 % 30 = 13.
        const int n = 4 + (i * 13) % 30;
        for (int k = 0; k < n; ++k)
            s += words[(i + k) % words.size()] + QLatin1Char(' ');
        paras << s;
    }
    return paras.join('\n');
}

int pagesInPdf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray all = f.readAll();
    // Reads the raw bytes as Latin-1 so that any byte decodes; the lookahead rejects "/Pages" and
    // longer names, so each match is one page object. Unreadable files give -1.
    return static_cast<int>(QString::fromLatin1(all).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
}

struct Run { double ms; int pages; };

// Prints with 1200-twip margins on every side; at 1440 twips per inch, that is 5/6 inch.
Run ours(QPlainTextEdit &box, const QString &path)
{
    auto p = pdfPrinter(path);
    QElapsedTimer t;
    t.start();
    const bool ok = text::PrintText(box, *p, 1200, 1200, 1200, 1200);
    p.reset();   // the file is complete once the printer is gone
    // Read after the reset on both sides, so writing out the file counts in each timing.
    const double ms = t.nsecsElapsed() / 1e6;
    // A failed print gets -1 ms, which main never keeps as a best run.
    return {ok ? ms : -1, pagesInPdf(path)};
}

Run qts(const QPlainTextEdit &box, const QString &path)
{
    auto p = pdfPrinter(path);
    QElapsedTimer t;
    t.start();
    // Building the document is inside the timing, so copying the text counts against Qt just as
    // our formatter's setup counts against us.
    QTextDocument doc;
    // Uses the pane's font so that both sides lay out the same glyphs.
    doc.setDefaultFont(box.document()->defaultFont());
    doc.setPlainText(box.toPlainText());
    doc.print(p.get());
    p.reset();
    const double ms = t.nsecsElapsed() / 1e6;
    return {ms, pagesInPdf(path)};
}

// Paragraphs that fill about `pages` pages with our margins: counted by a dry run of the formatter.
int paragraphsFor(QPlainTextEdit &box, int pages)
{
    const int probe = 4000;
    box.setPlainText(makeText(probe));
    QTemporaryDir dir;
    auto p = pdfPrinter(dir.path() + "/probe.pdf");
    const text::SheetTwips s = text::sheetOf(*p);
    const text::TwipsRect rc = text::formatRect(s.width, s.height, s.offX, s.offY, 1200, 1200, 1200, 1200);
    // This is device pixels per twip; at 1200 dpi it is 0.833, so a 1200-twip margin becomes 1000
    // pixels.
    const double px = p->resolution() / 1440.0;
    const QRectF rect(QPointF(rc.left * px, rc.top * px), QPointF(rc.right * px, rc.bottom * px));
    text::PageFormatter fmt(box, p.get());
    int n = 0;
    // With a null painter, formatRange only measures and returns where the next page starts, so n
    // ends as the page count of the probe text.
    for (int cp = 0; cp < fmt.length(); ++n)
        cp = fmt.formatRange(nullptr, rect, cp);
    // Scales linearly; if 4000 paragraphs fill 80 pages, 1000 pages need 4000 * 1000 / 80 = 50000.
    return static_cast<int>(double(probe) * pages / n);
}

}  // namespace

int main(int argc, char **argv)
{
    // Runs headless unless the caller already chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set after QApplication so that printf always writes '.' as the decimal point.
    std::setlocale(LC_NUMERIC, "C");

    QPlainTextEdit box;
    box.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 10));
    QTemporaryDir dir;
    // Probed once; the 2000-page run doubles this count instead of probing again.
    const int per1000 = paragraphsFor(box, 1000);

    std::printf("%-12s %8s %10s %8s %10s %8s\n", "target", "pages", "ours ms", "Qt pages", "Qt ms", "ratio");
    double best[2] = {0, 0};
    double ratio1000 = 0;
    for (int i = 0; i < 2; ++i) {
        const int target = 1000 * (i + 1);
        box.setPlainText(makeText(per1000 * (i + 1)));
        // Best of two runs each, alternating, so neither side gets a warmer cache.
        Run o{1e18, 0}, q{1e18, 0};
        for (int rep = 0; rep < 2; ++rep) {
            const Run a = ours(box, dir.path() + "/ours.pdf");
            const Run b = qts(box, dir.path() + "/qt.pdf");
            if (a.ms >= 0 && a.ms < o.ms) o = a;
            if (b.ms < q.ms) q = b;
        }
        best[i] = o.ms;
        if (i == 0)
            ratio1000 = o.pages > 0 && q.ms > 0 ? o.ms / q.ms : 1e9;
        std::printf("%-12d %8d %10.0f %8d %10.0f %7.2fx\n", target, o.pages, o.ms, q.pages, q.ms, o.ms / q.ms);
    }
    // For example, 3000 ms at 1000 pages and 6300 ms at 2000 pages gives 2.1, within 2.2.
    const double growth = best[0] > 0 ? best[1] / best[0] : 1e9;
    const bool met = ratio1000 <= 1.2 && growth <= 2.2;
    std::printf("growth 2000/1000 pages (ours): %.2fx  (linear: <= 2.2x)\n", growth);
    std::printf("targets: ours/Qt <= 1.2x at 1000 pages, growth <= 2.2x: %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
