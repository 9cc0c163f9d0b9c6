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
        {"UTF-16 LE without a mark", B("1\x00\r\x00\n\x00\x2C\x54 \x00\x99\x51\r\x00\n\x00"), Encoding::Utf16LeBare,
         QStringLiteral("1\r\n听 写\r\n"), true},
        {"UTF-16 BE without a mark", B("\x00" "1\x00\r\x00\n\x54\x2C\x00 \x51\x99\x00\r\x00\n"), Encoding::Utf16BeBare,
         QStringLiteral("1\r\n听 写\r\n"), true},
        {"a few bytes with zeros are no UTF-16", B("a\0b\r\n\0"), Encoding::Utf8, QStringLiteral("a\0b\r\n\0"), true},
        // A lesson cut short inside its last character is damaged, not Western.
        {"GB18030 cut inside a pair", gb18030(QStringLiteral("第一课：听写，今天我们学习新的课文")) + "\xB5", Encoding::Gb18030,
         QStringLiteral("第一课：听写，今天我们学习新的课文\uFFFD"), false},
        // Big5 A2A4 and F9F9 are both U+2550: the first cannot be written back as it was.
        {"Big5 with a byte pair that reads like another", big5(QStringLiteral("輕輕的一個吻，已經打動我的心")) + "\xA2\xA4",
         Encoding::Big5, QStringLiteral("輕輕的一個吻，已經打動我的心\u2550"), false},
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

// Bytes 80 to 9F are where Windows-1252 and Latin-1 part: each is read as Windows-1252's character
// (the five it lacks as Latin-1's) and written back as the same byte.
TEST(Codec, EveryByteFrom80To9FRoundTripsAsWindows1252)
{
    auto decode = [](const QByteArray &b) { return codec::decodeAs(b, Encoding::Windows1252); };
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
        const codec::Decoded d = decode(file);
        EXPECT_EQ(d.enc, Encoding::Windows1252) << std::hex << b;
        EXPECT_EQ(d.text, QStringLiteral("x") + QChar(want[b - 0x80]) + QLatin1Char(' ')) << std::hex << b;
        EXPECT_TRUE(d.roundTrips) << std::hex << b;
        EXPECT_EQ(codec::encode(d.text, d.enc), file) << std::hex << b;
        all += char(b);
        all += ' ';
        allText += QChar(want[b - 0x80]);
        allText += QLatin1Char(' ');
    }
    const codec::Decoded d = decode(all);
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

TEST(Codec, LegacyEncodingsLackCharacters)
{
    EXPECT_TRUE(codec::encodable(QStringLiteral("It’s “quick” – café €"), Encoding::Windows1252));
    EXPECT_FALSE(codec::encodable(QStringLiteral("café 听"), Encoding::Windows1252));
    EXPECT_FALSE(codec::encodable(QStringLiteral("\u0080"), Encoding::Windows1252));   // 80 is the euro sign
    EXPECT_EQ(codec::encode(QStringLiteral("a听b"), Encoding::Windows1252), QByteArray("a?b"));
    for (const Encoding e : {Encoding::Utf8, Encoding::Utf8Bom, Encoding::Utf16Le, Encoding::Utf16BeBare, Encoding::Gb18030})
        EXPECT_TRUE(codec::encodable(QStringLiteral("café 听 \U0001F600"), e)) << codec::name(e).toStdString();
    EXPECT_TRUE(codec::encodable(QStringLiteral("Мир, «мир»"), Encoding::Windows1251));
    EXPECT_FALSE(codec::encodable(QStringLiteral("Мир 听"), Encoding::Windows1251));
    EXPECT_TRUE(codec::encodable(QStringLiteral("聽寫"), Encoding::Big5));
    EXPECT_FALSE(codec::encodable(QStringLiteral("听写"), Encoding::Big5));   // simplified forms Big5 lacks
}

TEST(Codec, MarksAreWrittenEvenBeforeNothing)
{
    EXPECT_EQ(codec::encode(QString(), Encoding::Utf8Bom), B("\xEF\xBB\xBF"));
    EXPECT_EQ(codec::encode(QString(), Encoding::Utf16Le), B("\xFF\xFE"));
    EXPECT_EQ(codec::encode(QString(), Encoding::Utf16Be), B("\xFE\xFF"));
    EXPECT_EQ(codec::encode(QString(), Encoding::Utf8), QByteArray());
}

namespace {

// A lesson's subtitles in the shape real files have: numbers, times, CR LF, a few sentences.
QString lesson(std::initializer_list<const char *> sentences)
{
    QString out;
    int n = 0;
    for (const char *s : sentences) {
        ++n;
        out += QStringLiteral("%1\r\n00:00:0%1,000 --> 00:00:0%2,500\r\n%3\r\n\r\n").arg(n).arg(n + 1).arg(QString::fromUtf8(s));
    }
    return out;
}

const QString kWestern = lesson({"Grüße aus München! Wie geht’s?", "Ça va très bien, merci. L’été est déjà là.",
                                 "¿Qué tal, señor? Mañana vamos a la montaña."});
const QString kCentral = lesson({"Příliš žluťoučký kůň úpěl ďábelské ódy.", "Zażółć gęślą jaźń, powiedział."});
const QString kCyrillic = lesson({"Мир меняется. Я чувствую это в воде.", "Я чувствую это в земле, я ощущаю это в воздухе."});
const QString kGreek = lesson({"Καλημέρα σας. Τι κάνετε σήμερα;", "Πάμε στη θάλασσα το απόγευμα."});
const QString kSimplified = lesson({"我们今天去学校读书，天气很好。", "老师说我们要认真听写。"});
const QString kTraditional = lesson({"我們今天去學校讀書，天氣很好。", "老師說我們要認真聽寫。"});
const QString kJapanese = lesson({"漢字を読む。今日はいい天気ですね。", "明日も学校へ行きます。"});
const QString kKorean = lesson({"안녕하세요. 오늘 날씨가 좋네요.", "내일 학교에 갑니다."});
const QString kAll = kWestern + kCyrillic + kTraditional + kSimplified + kJapanese + kKorean;

}  // namespace

// The same lesson written in each encoding a learner's files come in is read back as written, and
// written back to the very bytes.
TEST(Codec, EveryEncodingReadsBackAsWrittenAndSavesBackTheSame)
{
    struct Case { const char *converter; QString text; Encoding enc; QByteArray mark; };
    const Case cases[] = {
        {"UTF-8", kAll, Encoding::Utf8, {}},
        {"UTF-8", kAll, Encoding::Utf8Bom, B("\xEF\xBB\xBF")},
        {"UTF-16LE", kAll, Encoding::Utf16Le, B("\xFF\xFE")},
        {"UTF-16BE", kAll, Encoding::Utf16Be, B("\xFE\xFF")},
        {"UTF-16LE", kAll, Encoding::Utf16LeBare, {}},
        {"UTF-16BE", kAll, Encoding::Utf16BeBare, {}},
        {"GB18030", kSimplified, Encoding::Gb18030, {}},
        {"Big5", kTraditional, Encoding::Big5, {}},
        {"Shift_JIS", kJapanese, Encoding::ShiftJis, {}},
        {"EUC-JP", kJapanese, Encoding::EucJp, {}},
        {"EUC-KR", kKorean, Encoding::EucKr, {}},
        {"windows-1250", kCentral, Encoding::Windows1250, {}},
        {"windows-1251", kCyrillic, Encoding::Windows1251, {}},
        {"windows-1252", kWestern, Encoding::Windows1252, {}},
        {"KOI8-R", kCyrillic, Encoding::Koi8R, {}},
        {"ISO-8859-2", kCentral, Encoding::Iso8859_2, {}},
        {"ISO-8859-5", kCyrillic, Encoding::Iso8859_5, {}},
        {"ISO-8859-7", kGreek, Encoding::Iso8859_7, {}},
    };
    for (const Case &k : cases) {
        const QByteArray bytes = k.mark + encodedAs(k.converter, k.text);
        const codec::Decoded d = codec::decode(bytes);
        const std::string what = codec::name(k.enc).toStdString();
        EXPECT_EQ(d.enc, k.enc) << what << " taken for " << codec::name(d.enc).toStdString();
        EXPECT_EQ(d.text, k.text) << what;
        EXPECT_TRUE(d.roundTrips) << what;
        EXPECT_EQ(codec::encode(d.text, d.enc), bytes) << what;
    }
    // Greek Windows and ISO letters are the same bytes: either reading is the text as written.
    const QByteArray greek = encodedAs("windows-1253", kGreek);
    EXPECT_EQ(codec::decode(greek).text, kGreek);
    EXPECT_EQ(codec::encode(kGreek, codec::decode(greek).enc), greek);
}

// An accented letter followed by a letter passes for a GB18030 pair ("Grüße aus München" as
// "Gre aus M黱chen"); sentences of ordinary length alone in a file are still read as written.
TEST(Codec, WesternSentencesAreNeverTakenForChinese)
{
    const char *const sentences[] = {
        "Grüße aus München.", "Die Bäume blühen schön im Frühling.", "Wir fahren übermorgen nach Köln.",
        "Où est la gare ? Je ne sais pas où aller.", "Ça coûte très cher, à mon avis.", "Il était une fois une élève.",
        "¿Qué tal? Mañana vamos a la montaña.", "El año pasado fuimos a España.", "La canción del niño es bonita.",
        "Señora Núñez, ¿cuándo llegó?", "Straße", "Ärger über Übungen"};
    for (const char *s : sentences) {
        const QString text = QString::fromUtf8(s);
        const codec::Decoded d = codec::decode(encodedAs("windows-1252", text));
        EXPECT_EQ(d.text, text) << s << " read as " << codec::name(d.enc).toStdString();
        EXPECT_NE(d.enc, Encoding::Gb18030) << s;
    }
}

TEST(Codec, ChineseLessonsAreReadAsTheirOwnEncoding)
{
    const char *const simplified[] = {"第一课：听写", "你问我爱你有多深", "我们今天去学校读书，天气很好。", "老师说：请把课文读三遍。",
                                      "这是一本书。那是一支笔。", "听力练习第十二课"};
    for (const char *s : simplified) {
        const codec::Decoded d = codec::decode(gb18030(QString::fromUtf8(s)));
        EXPECT_EQ(d.enc, Encoding::Gb18030) << s << " taken for " << codec::name(d.enc).toStdString();
        EXPECT_EQ(d.text, QString::fromUtf8(s));
    }
    const char *const traditional[] = {"月亮代表我的心", "你問我愛你有多深", "我們一起唱歌", "請你聽我說"};
    for (const char *s : traditional)
        EXPECT_EQ(codec::decode(big5(QString::fromUtf8(s))).text, QString::fromUtf8(s)) << s;
}

// The learner is told when the encoding was assumed: a text too short to judge, or one the
// detector could not place.
TEST(Codec, AGuessFromLittleEvidenceIsMarkedUnsure)
{
    struct Case { const char *what; QByteArray bytes; bool sure; };
    const Case cases[] = {
        {"ASCII", B("Hello, world.\r\n"), true},
        {"UTF-8", B("\xE5\x90\xAC"), true},
        {"UTF-16 mark", B("\xFF\xFE" "a\x00"), true},
        {"one German word", encodedAs("windows-1252", QStringLiteral("Grüße")), false},
        {"a short Traditional line", big5(QStringLiteral("星星點點亮")), false},
        {"a Russian lesson", encodedAs("windows-1251", kCyrillic), true},
        {"a Traditional lesson", big5(kTraditional), true},
    };
    for (const Case &k : cases)
        EXPECT_EQ(codec::decode(k.bytes).sure, k.sure) << k.what;
}

// A chosen encoding reads the bytes as that encoding, keeping the file's own byte-order mark.
TEST(Codec, AChosenEncodingKeepsTheFilesMark)
{
    struct Case { const char *what; QByteArray bytes; Encoding chosen, enc; QString text; bool roundTrips; };
    const QByteArray lyric = big5(QStringLiteral("星星點點亮"));
    const Case cases[] = {
        {"UTF-8 with its mark", B("\xEF\xBB\xBF\xE5\x90\xAC"), Encoding::Utf8, Encoding::Utf8Bom, QStringLiteral("听"), true},
        {"UTF-16 LE with its mark", B("\xFF\xFE\x2C\x54"), Encoding::Utf16Le, Encoding::Utf16Le, QStringLiteral("听"), true},
        {"UTF-16 BE without", B("\x54\x2C"), Encoding::Utf16Be, Encoding::Utf16BeBare, QStringLiteral("听"), true},
        {"Big5 taken for Big5", lyric, Encoding::Big5, Encoding::Big5, QStringLiteral("星星點點亮"), true},
        {"Big5 taken for GB18030", lyric, Encoding::Gb18030, Encoding::Gb18030, QStringLiteral("琍琍翴翴獹"), true},
        {"GB18030 taken for UTF-8", gb18030(QStringLiteral("听")), Encoding::Utf8, Encoding::Utf8, QStringLiteral("\uFFFD\uFFFD"), false},
    };
    for (const Case &k : cases) {
        const codec::Decoded d = codec::decodeAs(k.bytes, k.chosen);
        EXPECT_EQ(d.enc, k.enc) << k.what;
        EXPECT_EQ(d.text, k.text) << k.what;
        EXPECT_EQ(d.roundTrips, k.roundTrips) << k.what;
        if (k.roundTrips)
            EXPECT_EQ(codec::encode(d.text, d.enc), k.bytes) << k.what;
    }
}

// Only encodings with one-way pairs need encoding back to know a file survives a save: Shift_JIS
// ED40 reads as U+7E8A and writes as FA5C, while every valid GB18030 pair comes back as it was.
TEST(Codec, OnlyOneWayPairsBreakTheRoundTrip)
{
    const codec::Decoded sjis = codec::decodeAs(encodedAs("Shift_JIS", kJapanese) + "\xED\x40", Encoding::ShiftJis);
    EXPECT_EQ(sjis.text, kJapanese + QChar(0x7E8A));
    EXPECT_FALSE(sjis.roundTrips);
    int pairs = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const char pair[2] = {char(lead), char(trail)};
            const codec::Decoded d = codec::decodeAs(QByteArrayView(pair, 2), Encoding::Gb18030);
            if (d.text.contains(QChar::ReplacementCharacter))
                continue;
            ++pairs;
            ASSERT_EQ(hex(codec::encode(d.text, Encoding::Gb18030)), hex(QByteArray(pair, 2)));
        }
    }
    EXPECT_GT(pairs, 20000);
}
