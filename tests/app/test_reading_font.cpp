// Where learners read English, Latin letters and punctuation are drawn by a Latin font and
// Chinese by the Chinese one: a Chinese font's apostrophe is full width ("It’ s").
#include "app/CheckWindow.h"
#include "app/SentenceList.h"
#include "app/Startup.h"
#include "support/WindowHarness.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QListView>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// The family that draws the character at `at` of text in font f.
QString drawnBy(const QFont &f, const QString &text, int at)
{
    QTextLayout layout(text, f);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns(at, 1);
    return runs.isEmpty() ? QString() : runs.first().rawFont().familyName();
}

bool chineseFont(const QString &family)
{
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
}

// The program's window font for the length of a test.
struct ProgramFont {
    QFont was = QApplication::font();
    ProgramFont() { QApplication::setFont(startup::uiFont()); }
    ~ProgramFont() { QApplication::setFont(was); }
};

const QString kLine = QStringLiteral("It’s “ok” 我们");   // ’ at 2, “ at 5, 我 at 10

void expectLatinFirst(const QFont &f, const char *where)
{
    SCOPED_TRACE(where);
    for (const int at : {0, 2, 5}) {
        const QString family = drawnBy(f, kLine, at);
        EXPECT_FALSE(family.isEmpty());
        EXPECT_FALSE(chineseFont(family)) << int(kLine.at(at).unicode()) << " drawn by " << family.toStdString();
    }
    EXPECT_TRUE(chineseFont(drawnBy(f, kLine, 10))) << drawnBy(f, kLine, 10).toStdString();
    // What the learner sees: the apostrophe narrow, not a Chinese character's width.
    const QFontMetricsF fm(f);
    EXPECT_LT(fm.horizontalAdvance(QChar(0x2019)), 0.5 * fm.horizontalAdvance(QChar(0x6211)));
}

}  // namespace

TEST(ReadingFont, TheTextPaneTheSentenceListAndTheCheckDrawLatinWithALatinFont)
{
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("WenQuanYi Micro Hei")));
    const ProgramFont program;
    // Drawn with the program's own font, the list and the check would use the Chinese one.
    ASSERT_TRUE(chineseFont(drawnBy(QApplication::font(), kLine, 2)));

    FakeWindow t;
    SentenceList list;
    CheckWindow check;
    expectLatinFirst(t.w.Rtb->font(), "text pane");
    expectLatinFirst(list.view()->font(), "sentence list");
    expectLatinFirst(check.findChild<QTextEdit *>(QStringLiteral("checkText"))->font(), "check");
    // The pane's font is still the one the settings name.
    EXPECT_EQ(t.w.Rtb->font().family(), startup::uiFont().family());
}

// A font set on the pane later (the settings, the font dialog) keeps its name and its size; a
// Latin or missing one gets the Chinese fallbacks behind it, a Chinese one chosen is drawn as chosen.
TEST(ReadingFont, AFontSetOnThePaneKeepsItsNameAndGetsTheFallbacks)
{
    const ProgramFont program;
    FakeWindow t;
    QPlainTextEdit &pane = *t.w.Rtb;
    struct Case {
        const char *family;
        bool latinDrawsApostrophe;
    } const cases[] = {{"宋体", true}, {"DejaVu Serif", true}, {"WenQuanYi Micro Hei", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        QFont f(QString::fromUtf8(c.family));
        f.setPointSizeF(13.5);
        pane.setFont(f);
        EXPECT_EQ(pane.font().family(), QString::fromUtf8(c.family));
        EXPECT_EQ(pane.font().pointSizeF(), 13.5);
        EXPECT_EQ(!chineseFont(drawnBy(pane.font(), kLine, 2)), c.latinDrawsApostrophe);
        EXPECT_TRUE(chineseFont(drawnBy(pane.font(), kLine, 10)));
    }
    EXPECT_EQ(drawnBy(pane.font(), QStringLiteral("x"), 0), QStringLiteral("WenQuanYi Micro Hei"));
    pane.setFont(QFont(QStringLiteral("DejaVu Serif")));
    EXPECT_EQ(drawnBy(pane.font(), kLine, 0), QStringLiteral("DejaVu Serif"));
}
