// The font command: what the dialog is given, what is read back and applied.
#include "support/Harness.h"
#include "text/Print.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// Builds a font from a family, a size in points that may be fractional, and the three style flags;
// used both as pane fonts and as deliberately opposite starting fonts.
QFont makeFont(const QString &family, double pt, bool bold, bool italic, bool underline)
{
    QFont f(family);
    f.setPointSizeF(pt);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

// Builds the record a scripted dialog answers with: weight, italic and underline as raw numbers,
// so values other than 0 and 1 can be tried, plus the face and the size in tenths of a point.
FontRecord record(int weight, int italic, int underline, const QString &face, int tenths)
{
    FontRecord r;
    r.lfWeight = weight;
    r.lfItalic = static_cast<quint8>(italic);
    r.lfUnderline = static_cast<quint8>(underline);
    r.faceName = face;
    r.iPointSize = tenths;
    return r;
}

}  // namespace

TEST(FontDialogInput, CarriesThePanesLooksInTenthsOfAPoint)
{
    struct Case { QFont font; int weight, italic, underline, tenths; };
    const Case cases[] = {
        {makeFont("Arial", 10.5, true, true, true), 700, 1, 1, 105},
        {makeFont("Arial", 9, false, false, false), 0, 0, 0, 90},
        {makeFont("Arial", 10.25, false, true, false), 0, 1, 0, 102},   // 102.5: half to even
        {makeFont("Arial", 10.35, true, false, true), 700, 0, 1, 104},  // 103.5: half to even
    };
    for (const Case &c : cases) {
        QPlainTextEdit box;
        box.setFont(c.font);
        FakeDialogs dlg;
        text::ChooseBoxFont(dlg, box);
        // Asserted rather than expected, so fontAsks[0] below is only read once exactly one
        // request exists.
        ASSERT_EQ(dlg.fontAsks.size(), 1u);
        const FontRecord &in = dlg.fontAsks[0];
        EXPECT_EQ(in.lfWeight, c.weight);
        EXPECT_EQ(in.lfItalic, c.italic);
        EXPECT_EQ(in.lfUnderline, c.underline);
        EXPECT_EQ(in.lfStrikeOut, 0);
        EXPECT_EQ(in.iPointSize, c.tenths) << c.font.pointSizeF();
        // The dialog opens on the pane's face.
        EXPECT_EQ(in.faceName, QStringLiteral("Arial"));
    }
}

// The cases pin the rules: bold from weight 700 or more (600 and 699 are not bold, 800 is), italic
// and underline only when exactly 1, and tenths rounded half to even to whole points, so 105 gives
// 10, 115 gives 12 and 125 gives 12.
TEST(FontDialogAnswer, IsAppliedByItsRules)
{
    struct Case { FontRecord r; bool bold, italic, underline; int pt; };
    const Case cases[] = {
        {record(700, 1, 1, "宋体", 105), true, true, true, 10},
        {record(600, 0, 0, "宋体", 115), false, false, false, 12},
        {record(800, 0, 0, "Arial", 90), true, false, false, 9},
        {record(699, 2, 2, "Arial", 125), false, false, false, 12},   // only 1 means set
        {record(400, 1, 0, "DejaVu Sans", 100), false, true, false, 10},
    };
    for (const Case &c : cases) {
        QPlainTextEdit box;
        // Starting from the opposite of each expected style and 20 points, every expected value
        // must come from the answer and none can be left over.
        box.setFont(makeFont("Courier", 20, !c.bold, !c.italic, !c.underline));
        FakeDialogs dlg;
        dlg.fonts.push_back(c.r);
        EXPECT_TRUE(text::ChooseBoxFont(dlg, box));
        const QFont f = box.font();
        EXPECT_EQ(f.bold(), c.bold) << c.r.lfWeight;
        EXPECT_EQ(f.italic(), c.italic);
        EXPECT_EQ(f.underline(), c.underline);
        EXPECT_EQ(f.family(), c.r.faceName);
        EXPECT_EQ(f.pointSize(), c.pt) << c.r.iPointSize;
        // The applied size is a whole number of points, with no fraction kept.
        EXPECT_DOUBLE_EQ(f.pointSizeF(), c.pt);
    }
}

TEST(FontDialogAnswer, ConfirmedUnchangedLeavesThePaneAsItWas)
{
    // The dialog gives back what it was given: not even 10.5 points become 10.
    for (const QFont &f : {makeFont("Arial", 10.5, false, true, false), makeFont("宋体", 9, true, false, true)}) {
        QPlainTextEdit box;
        box.setFont(f);
        const QFont before = box.font();
        FakeDialogs dlg;
        // fontRecordFor gives the record the dialog is sent, so answering with it unchanged stands
        // for confirming without edits; the font must then compare equal, fractional size
        // included.
        dlg.fonts.push_back(text::fontRecordFor(before));
        EXPECT_TRUE(text::ChooseBoxFont(dlg, box));
        EXPECT_EQ(box.font(), before);
        EXPECT_EQ(box.font().pointSizeF(), f.pointSizeF());
    }
}

// Strike-out and colour in the answer are ignored: no strike-out appears and the palette's text
// colour stays, while 120 tenths still becomes 12 points.
TEST(FontDialogAnswer, StrikethroughAndColourAreNotApplied)
{
    QPlainTextEdit box;
    const QColor textBefore = box.palette().color(QPalette::Text);
    FakeDialogs dlg;
    FontRecord r = record(0, 0, 0, "Arial", 120);
    r.lfStrikeOut = 1;
    r.color = QColor(255, 0, 0);
    dlg.fonts.push_back(r);
    ASSERT_TRUE(text::ChooseBoxFont(dlg, box));
    EXPECT_FALSE(box.font().strikeOut());
    EXPECT_EQ(box.palette().color(QPalette::Text), textBefore);
    EXPECT_EQ(box.font().pointSize(), 12);
}

TEST(FontDialogAnswer, CancelLeavesTheFontAsItWas)
{
    Harness h;
    const QFont before = makeFont("Arial", 11, true, false, true);
    h.Rtb.setFont(before);
    text::FontCommand(h.c);   // the scripted dialog has no answer: cancelled
    EXPECT_EQ(h.dlg.fontAsks.size(), 1u);
    EXPECT_EQ(h.Rtb.font(), before);
    // Called directly with the script still empty, ChooseBoxFont returns false and leaves the font
    // alone.
    EXPECT_FALSE(text::ChooseBoxFont(h.dlg, h.Rtb));
    EXPECT_EQ(h.Rtb.font(), before);
}

// FontCommand works on Rtb only; rtb2 keeps its own family.
TEST(FontDialogAnswer, FontCommandChoosesThePanesFont)
{
    Harness h;
    h.dlg.fonts.push_back(record(700, 0, 0, "宋体", 140));
    text::FontCommand(h.c);
    EXPECT_EQ(h.Rtb.font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(h.Rtb.font().pointSize(), 14);
    EXPECT_TRUE(h.Rtb.font().bold());
    EXPECT_NE(h.rtb2.font().family(), QStringLiteral("宋体"));
}

// BytesToStr reads up to the first NUL or the end and maps each byte to the character with the
// same code: all-zero or empty input gives an empty string, and byte 0xFF becomes U+00FF.
TEST(BytesToStr, StopsAtZeroAndGivesOneCharacterPerByte)
{
    struct Case { QByteArray bytes; QString want; };
    const Case cases[] = {
        {QByteArray("Arial\0junk", 10), QStringLiteral("Arial")},
        {QByteArray(33, '\0'), QString()},
        {QByteArray(), QString()},
        {QByteArray("Times New Roman"), QStringLiteral("Times New Roman")},
        // "宋体" in a two-byte code page: each byte alone, as no double-byte pair.
        {QByteArray("\xCB\xCE\xCC\xE5\0", 5), QString::fromLatin1("\xCB\xCE\xCC\xE5")},
        {QByteArray("a\xFF" "b"), QStringLiteral("a\u00FFb")},
    };
    for (const Case &c : cases) {
        const QString s = text::BytesToStr(c.bytes);
        // The input is printed in hex on failure, as its bytes may not be printable.
        EXPECT_EQ(s, c.want) << c.bytes.toHex().toStdString();
    }
}
