// The one decoder of text files: which encoding a file's bytes are taken for, what text they give,
// and whether writing that text back gives the same bytes.
#include "support/TextBytes.h"
#include "codec/TextCodec.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <gtest/gtest.h>

using codec::Encoding;

namespace {

std::string hex(const QByteArray &b) { return b.toHex(' ').toStdString(); }

}  // namespace

TEST(Codec, EachFileIsTakenForItsEncoding)
{
    struct Case { const char *what; QByteArray bytes; Encoding enc; QString text; bool roundTrips; };
    const Case cases[] = {
        {"empty", QByteArray(), Encoding::Utf8, QString(), true},
        {"ASCII", B("abc\r\n"), Encoding::Utf8, QStringLiteral("abc\r\n"), true},
        {"UTF-8", B("\xE5\x90\xAC caf\xC3\xA9 \xE2\x80\x99"), Encoding::Utf8, QStringLiteral("听 café ’"), true},
        {"UTF-8 mark", B("\xEF\xBB\xBF\xE5\x90\xAC"), Encoding::Utf8Bom, QStringLiteral("听"), true},
        {"UTF-8 mark twice", B("\xEF\xBB\xBF\xEF\xBB\xBFx"), Encoding::Utf8Bom, QStringLiteral("\uFEFFx"), true},
        {"UTF-8 mark, then a stray byte", B("\xEF\xBB\xBF" "a\xFF" "b"), Encoding::Utf8Bom, QStringLiteral("a\uFFFDb"), false},
        {"UTF-8 mark, cut in a character", B("\xEF\xBB\xBF" "a\xE5\x90"), Encoding::Utf8Bom, QStringLiteral("a\uFFFD"), false},
        {"UTF-16 LE mark", B("\xFF\xFE\x2C\x54\x0D\x00\x0A\x00"), Encoding::Utf16Le, QStringLiteral("听\r\n"), true},
        {"UTF-16 BE mark", B("\xFE\xFF\x54\x2C"), Encoding::Utf16Be, QStringLiteral("听"), true},
        {"UTF-16 mark alone", B("\xFF\xFE"), Encoding::Utf16Le, QString(), true},
        {"UTF-16 cut inside a unit", B("\xFF\xFE" "a\x00" "b"), Encoding::Utf16Le, QStringLiteral("a\uFFFD"), false},
        {"UTF-16 mark and one byte", B("\xFE\xFF" "a"), Encoding::Utf16Be, QStringLiteral("\uFFFD"), false},
        {"GB18030", gb18030(QStringLiteral("第一课：听写\r\n")), Encoding::Gb18030, QStringLiteral("第一课：听写\r\n"), true},
        {"GB18030, four-byte form", gb18030(QStringLiteral("\u00E9\U0001F600")), Encoding::Gb18030,
         QStringLiteral("\u00E9\U0001F600"), true},
        // A Western Notepad's file: 92 73 and 93 71 would pass for GB18030, 94 20 cannot.
        {"Windows-1252 quotes and dashes", B("It\x92s a \x93quick\x94 test \x96 caf\xE9"), Encoding::Windows1252,
         QStringLiteral("It’s a “quick” test – café"), true},
        {"Windows-1252, a GB18030 pair cut at the end", gb18030(QStringLiteral("第一")) + "\xB5", Encoding::Windows1252,
         QStringLiteral("µÚÒ»µ"), true},
        {"Windows-1252, lone byte", B("\xE1"), Encoding::Windows1252, QStringLiteral("á"), true},
        {"Windows-1252, UTF-8 surrogate form", B("\xED\xA0\x80"), Encoding::Windows1252, QStringLiteral("í\u00A0€"), true},
        {"Windows-1252, unassigned bytes as Latin-1", B("\x81\x8D\x8F\x90\x9D"), Encoding::Windows1252,
         QStringLiteral("\u0081\u008D\u008F\u0090\u009D"), true},
    };
    for (const Case &k : cases) {
        const codec::Decoded d = codec::decode(k.bytes);
        EXPECT_EQ(d.enc, k.enc) << k.what << ": " << codec::name(d.enc).toStdString();
        EXPECT_EQ(d.text, k.text) << k.what;
        EXPECT_EQ(d.roundTrips, k.roundTrips) << k.what;
        if (k.roundTrips)
            EXPECT_EQ(hex(codec::encode(d.text, d.enc)), hex(k.bytes)) << k.what;
    }
}

// Bytes 80 to 9F are where Windows-1252, Latin-1 and GB18030 part: each, between ASCII letters
// and after a space, is read as Windows-1252's character and written back as the same byte.
TEST(Codec, EveryByteFrom80To9FRoundTripsAsWindows1252)
{
    const char16_t want[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QByteArray all;
    QString allText;
    for (int b = 0x80; b < 0xA0; ++b) {
        // The space after it is no GB18030 trail byte, so the file cannot be GB18030.
        const QByteArray file = QByteArray("x") + char(b) + " ";
        const codec::Decoded d = codec::decode(file);
        EXPECT_EQ(d.enc, Encoding::Windows1252) << std::hex << b;
        EXPECT_EQ(d.text, QStringLiteral("x") + QChar(want[b - 0x80]) + QLatin1Char(' ')) << std::hex << b;
        EXPECT_TRUE(d.roundTrips) << std::hex << b;
        EXPECT_EQ(codec::encode(d.text, d.enc), file) << std::hex << b;
        all += char(b);
        all += ' ';
        allText += QChar(want[b - 0x80]);
        allText += QLatin1Char(' ');
    }
    const codec::Decoded d = codec::decode(all);
    EXPECT_EQ(d.text, allText);
    EXPECT_EQ(codec::encode(d.text, d.enc), all);
}

// Whatever the bytes, the decoder says truthfully whether they come back: when it says so, the
// text encodes back to exactly those bytes.
TEST(Codec, RoundTripsIsTheTruthOnAnyBytes)
{
    QRandomGenerator rng(20261213);
    const QByteArray pieces[] = {
        B("\xEF\xBB\xBF"), B("\xFF\xFE"), B("\xFE\xFF"), gb18030(QStringLiteral("听写")), B("a"), B("\r\n"),
        B("\x80"), B("\x92"), B("\x81\x30"), B("\xE5\x90\xAC"), B("\xFF"), B("\xD8\x00"), B("\x00\xDC"),
    };
    for (int i = 0; i < 3000; ++i) {
        QByteArray b;
        const int n = rng.bounded(8);
        for (int j = 0; j < n; ++j) {
            if (rng.bounded(2))
                b += pieces[rng.bounded(int(std::size(pieces)))];
            else
                b += char(rng.bounded(256));
        }
        const codec::Decoded d = codec::decode(b);
        if (d.roundTrips)
            ASSERT_EQ(hex(codec::encode(d.text, d.enc)), hex(b)) << codec::name(d.enc).toStdString();
        else
            ASSERT_NE(hex(codec::encode(d.text, d.enc)), hex(b)) << codec::name(d.enc).toStdString();
    }
}

TEST(Codec, Windows1252LacksMostCharacters)
{
    EXPECT_TRUE(codec::encodable(QStringLiteral("It’s “quick” – café €"), Encoding::Windows1252));
    EXPECT_FALSE(codec::encodable(QStringLiteral("café 听"), Encoding::Windows1252));
    EXPECT_FALSE(codec::encodable(QStringLiteral("\u0080"), Encoding::Windows1252));   // 80 is the euro sign
    EXPECT_EQ(codec::encode(QStringLiteral("a听b"), Encoding::Windows1252), QByteArray("a?b"));
    for (const Encoding e : {Encoding::Utf8, Encoding::Utf8Bom, Encoding::Utf16Le, Encoding::Gb18030})
        EXPECT_TRUE(codec::encodable(QStringLiteral("café 听 \U0001F600"), e)) << codec::name(e).toStdString();
}

TEST(Codec, MarksAreWrittenEvenBeforeNothing)
{
    EXPECT_EQ(codec::encode(QString(), Encoding::Utf8Bom), B("\xEF\xBB\xBF"));
    EXPECT_EQ(codec::encode(QString(), Encoding::Utf16Le), B("\xFF\xFE"));
    EXPECT_EQ(codec::encode(QString(), Encoding::Utf16Be), B("\xFE\xFF"));
    EXPECT_EQ(codec::encode(QString(), Encoding::Utf8), QByteArray());
}
