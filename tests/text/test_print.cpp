// Printing the text pane to PDF, page after page, and reading the pages back with poppler.
#include "support/Harness.h"
#include "support/PdfPrinter.h"
#include "text/Print.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Waits up to 60 seconds and records a non-fatal failure with the tool's stderr if it times out,
// crashes or exits non-zero; its stdout is returned as UTF-8 either way.
QString run(const QString &prog, const QStringList &args)
{
    QProcess p;
    p.start(prog, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        ADD_FAILURE() << prog.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the count from pdfinfo's "Pages:" line; -1 when that line is absent, as when the tool
// failed or the file does not exist.
int pageCount(const QString &pdf)
{
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Giving pdftotext the same first and last page extracts that single page, and "-" sends the text
// to stdout.
QString pageText(const QString &pdf, int page)
{
    const QString n = QString::number(page);
    return run("pdftotext", {"-enc", "UTF-8", "-f", n, "-l", n, pdf, "-"});
}

// Whitespace is dropped before comparing, since line breaks and spacing in the PDF follow the
// layout rather than the pane's text.
QString withoutSpace(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s+")));
    return s;
}

// Paragraphs of many lengths, blank ones, a Chinese one and one long enough to wrap over several
// lines; words chosen so that no ligature changes what the PDF gives back.
QString longText(int paragraphs)
{
    static const QStringList words = {"alpha", "bravo", "charlie", "delta", "echo", "golf",
                                      "hotel", "india", "juliet", "kilo", "lima", "mike"};
    QStringList paras;
    for (int i = 0; i < paragraphs; ++i) {
        // Blank paragraphs fall at 5, 22, 39 and so on; the checks run in this order, so an index
        // meeting both rules is blank.
        if (i % 17 == 5) {
            paras << QString();
            continue;
        }
        if (i % 23 == 7) {
            paras << QStringLiteral("第%1段：一句一句地听写，直到听懂为止。").arg(i);
            continue;
        }
        QStringList line{QStringLiteral("p%1").arg(i)};
        // Lengths cycle through 3 to 92 words: paragraph 0 has 3, paragraph 1 has 3 + 37 = 40,
        // paragraph 3 has 3 + 111 % 90 = 24.
        const int n = 3 + (i * 37) % 90;
        for (int k = 0; k < n; ++k)
            line << words[(i + k) % words.size()];
        paras << line.join(' ');
    }
    return paras.join('\n');
}

// Each test gets its own scratch folder with out.pdf in it, and SetUp sets the pane to a fixed
// 10-point face so that layout does not depend on the default font.
struct PrintFixture : ::testing::Test {
    QTemporaryDir dir;
    QPlainTextEdit box;
    QString pdf = dir.path() + "/out.pdf";

    void SetUp() override
    {
        box.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 10));
    }
};

}  // namespace

// Margins are counted from the sheet's edges, then the printer's offset is taken off: 12240 wide,
// offset 360 and margins 1200 give left 1200 - 360 = 840 and right 12240 - 1200 - 360 = 10680.
TEST(PrintRect, MarginsAreMeasuredFromTheSheetsEdges)
{
    struct Case { int w, h, offX, offY, l, t, r, b; text::TwipsRect want; };
    const Case cases[] = {
        {12240, 15840, 360, 360, 1200, 1200, 1200, 1200, {840, 840, 10680, 14280}},
        {12240, 15840, 0, 0, 1200, 1200, 1200, 1200, {1200, 1200, 11040, 14640}},
        {11906, 16838, 250, 100, 1000, 1500, 2000, 500, {750, 1400, 9656, 16238}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text::formatRect(c.w, c.h, c.offX, c.offY, c.l, c.t, c.r, c.b), c.want)
            << c.w << "x" << c.h << " off " << c.offX << "," << c.offY;
}

// 105 / 10 = 10.5 rounds down to 10 and 115 / 10 = 11.5 up to 12; negative halves also go to the
// even neighbour.
TEST(PrintRect, RoundsHalvesToEven)
{
    const std::pair<double, int> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2},
                                            {105.0 / 10, 10}, {115.0 / 10, 12}, {2.4999, 2}};
    for (auto [v, want] : cases)
        EXPECT_EQ(text::roundHalfEven(v), want) << v;
}

// 12240 by 15840 twips is 8.5 by 11 inches at 1440 twips per inch, with a 360-twip offset on each
// axis.
TEST(PrintRect, ReadsSheetAndOffsetsOfThePrinter)
{
    QTemporaryDir dir;
    auto p = pdfPrinter(dir.path() + "/x.pdf");
    const text::SheetTwips s = text::sheetOf(*p);
    EXPECT_EQ(s.width, 12240);
    EXPECT_EQ(s.height, 15840);
    EXPECT_EQ(s.offX, 360);
    EXPECT_EQ(s.offY, 360);
}

TEST_F(PrintFixture, TextStartsAtTheMarginsOfTheSheetInThePanesFont)
{
    box.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 20));
    box.setPlainText(QStringLiteral("Margins here"));
    auto p = pdfPrinter(pdf);
    ASSERT_TRUE(text::PrintText(box, *p, 1200, 1200, 1200, 1200));
    p.reset();
    // First word's box, in points from the sheet's top-left corner; 1200 twips are 60 points.
    const QString html = run("pdftotext", {"-bbox", pdf, "-"});
    // With -bbox pdftotext writes each word with its box; this takes the left and top of the word
    // "Margins", the top allowed a few points below 60 for the line's spacing.
    const auto m = QRegularExpression(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>Margins<")).match(html);
    ASSERT_TRUE(m.hasMatch()) << html.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), 60.0, 1.0);
    EXPECT_GE(m.captured(2).toDouble(), 59.0);
    EXPECT_LE(m.captured(2).toDouble(), 66.0);
    // A 20-point face at the printer's resolution: a word box about 20 points high.
    const auto h = QRegularExpression(QStringLiteral("yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">Margins<"))
                       .match(html);
    ASSERT_TRUE(h.hasMatch());
    // The word box is expected near 1.2 times the 20-point size, 24 points, give or take 8.
    EXPECT_NEAR(h.captured(2).toDouble() - h.captured(1).toDouble(), 20 * 1.2, 20 * 0.4);
    // pdffonts must list the pane's face, its name without spaces, so the print used the pane's
    // font.
    EXPECT_TRUE(run("pdffonts", {pdf}).contains(QStringLiteral("WenQuanYiMicroHei")));
}

// Empty text, one line, and text mixing CR LF, LF and a blank line each fit on one page, whose
// text, whitespace removed, must equal the pane's.
TEST_F(PrintFixture, ShortTextsPrintExactlyOnePage)
{
    const QString texts[] = {QString(), QStringLiteral("one line"),
                             QStringLiteral("听写\r\nthree\n\nlines and a blank one\n")};
    for (const QString &t : texts) {
        box.setPlainText(t);
        // The previous case's PDF is removed so each count comes from a freshly written file.
        QFile::remove(pdf);
        auto p = pdfPrinter(pdf);
        EXPECT_TRUE(text::PrintText(box, *p, 1200, 1200, 1200, 1200));
        p.reset();
        EXPECT_EQ(pageCount(pdf), 1) << t.toStdString();
        EXPECT_EQ(withoutSpace(pageText(pdf, 1)), withoutSpace(t)) << t.toStdString();
    }
}

TEST_F(PrintFixture, LongTextGoesOnPageAfterPageInOrder)
{
    const QString t = longText(700);
    box.setPlainText(t);
    auto p = pdfPrinter(pdf);
    ASSERT_TRUE(text::PrintText(box, *p, 1200, 1200, 1200, 1200));
    p.reset();
    const int pages = pageCount(pdf);
    // At least four pages are required so that page breaks are actually exercised.
    ASSERT_GE(pages, 4);
    // Each page goes on where the one before stopped: nothing lost, nothing printed twice.
    QString all;
    for (int i = 1; i <= pages; ++i) {
        const QString page = withoutSpace(pageText(pdf, i));
        EXPECT_FALSE(page.isEmpty()) << "page " << i;
        all += page;
    }
    EXPECT_EQ(all, withoutSpace(t));
}

// Margins of 8000 twips top and bottom add to 16000, more than the 15840-twip sheet, yet PrintText
// returns true and the job ends after one empty page.
TEST_F(PrintFixture, PageThatPlacesNothingEndsTheJob)
{
    box.setPlainText(longText(200));
    // Top and bottom margins overlap: not one line has room.
    auto p = pdfPrinter(pdf);
    EXPECT_TRUE(text::PrintText(box, *p, 1200, 8000, 1200, 8000));
    p.reset();
    EXPECT_EQ(pageCount(pdf), 1);
    EXPECT_EQ(withoutSpace(pageText(pdf, 1)), QString());
}

// The target folder does not exist, so the job cannot start: PrintText returns false and no file
// appears.
TEST_F(PrintFixture, PrinterThatCannotStartFailsWithoutAFile)
{
    box.setPlainText(QStringLiteral("text"));
    const QString bad = dir.path() + "/no/such/dir/out.pdf";
    auto p = pdfPrinter(bad);
    EXPECT_FALSE(text::PrintText(box, *p, 1200, 1200, 1200, 1200));
    p.reset();
    EXPECT_FALSE(QFile::exists(bad));
}

TEST(PrintCommand, NoPrinterIsSaidFirstElseItAsksAndPrintsOnlyOnYes)
{
    // printer: none, one writing a PDF, or one whose job cannot start.
    enum class Printer { None, Pdf, Broken };
    struct Case { std::optional<MsgAnswer> answer; Printer printer; int pages; QStringList errors; };
    const Case cases[] = {
        {MsgAnswer::No, Printer::Pdf, -1, {}},
        {MsgAnswer::Cancel, Printer::Pdf, -1, {}},   // anything but Yes prints nothing
        {std::nullopt, Printer::None, -1, {QStringLiteral("没有可用的打印机")}},
        {MsgAnswer::Yes, Printer::Pdf, 1, {}},
        {MsgAnswer::Yes, Printer::Broken, -1, {QStringLiteral("打印失败")}},
    };
    for (const Case &c : cases) {
        Harness h;
        h.dlg.scriptedOnly = true;
        const QString pdf = h.path("out.pdf");
        // The broken printer writes into a folder that does not exist, so its job cannot start.
        const QString target = c.printer == Printer::Broken ? h.path("no/such/dir/out.pdf") : pdf;
        h.Rtb.setPlainText(QStringLiteral("printed text"));
        if (c.answer)
            h.dlg.answers.push_back(*c.answer);
        int asked = 0;
        // Counting calls checks that the command asks for a printer exactly once in every case,
        // including when the answer is No.
        h.dlg.printerFactory = [&]() -> std::unique_ptr<QPrinter> {
            ++asked;
            return c.printer == Printer::None ? nullptr : pdfPrinter(target);
        };
        text::PrintCommand(h.c);
        EXPECT_EQ(asked, 1);
        // With no printer only the error is shown and no question is asked; otherwise the Yes/No
        // question comes first.
        ASSERT_EQ(h.dlg.questions.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(h.dlg.questions[0].text, QStringLiteral("确认打印?"));
            EXPECT_EQ(h.dlg.questions[0].buttons, MsgButtons::YesNo);
        }
        EXPECT_EQ(h.dlg.errors, c.errors);
        // A negative page count marks the cases where nothing may be printed, so the target file
        // must not exist.
        if (c.pages < 0) {
            EXPECT_FALSE(QFile::exists(target));
        } else {
            EXPECT_EQ(pageCount(pdf), c.pages);
            EXPECT_EQ(withoutSpace(pageText(pdf, 1)), QStringLiteral("printedtext"));
        }
    }
}
