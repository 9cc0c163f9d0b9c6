// Timed transcripts read from their text, found beside the media and fitted to its length.
#include "lesson/Companion.h"
#include "lesson/Readers.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// A line as "start-end text | translation", times in ms ("end" open: "inf").
std::vector<std::string> shown(const lesson::Transcript &t)
{
    // Each line becomes one string, so a whole transcript compares with EXPECT_EQ and a mismatch
    // prints readably; seconds become whole milliseconds through llround, so 3.25 s prints as
    // 3250.
    std::vector<std::string> out;
    for (const lesson::Line &l : t) {
        // An open end is infinity, which llround cannot turn into an integer, so it is checked
        // first and printed as inf.
        const QString end = std::isfinite(l.end) ? QString::number(std::llround(l.end * 1000)) : QStringLiteral("inf");
        // The two-argument arg fills %2 and %3 in one pass, so a percent sign inside the line's
        // text is never taken as a further placeholder.
        QString s = QStringLiteral("%1-%2 %3").arg(std::llround(l.start * 1000)).arg(end, l.text);
        // The bar and translation are added only when one was read, so a monolingual line prints
        // as plain start-end text.
        if (!l.translation.isEmpty())
            s += QStringLiteral(" | ") + l.translation;
        out.push_back(s.toStdString());
    }
    return out;
}

// One row of a reader table: a label that names the failing row, the raw UTF-8 source, and the
// lines expected from shown.
struct Case {
    const char *name;
    const char *text;
    std::vector<std::string> want;
};

// readLrc, readSrt and readVtt share the signature taken here; the QString built from the UTF-8
// text lives until the end of the full expression, so the view the reader gets stays valid while
// it reads.
void runTable(const std::vector<Case> &cases, lesson::Transcript (*read)(QStringView))
{
    // EXPECT rather than ASSERT lets every row run after a failure, and the row's name goes with
    // the message.
    for (const Case &c : cases)
        EXPECT_EQ(shown(read(QString::fromUtf8(c.text))), c.want) << c.name;
}

// Stamps with optional hours and any number of fraction digits, ID and offset tags, word stamps
// and bilingual lines; a line ends at the next stamp and the last stays open.
TEST(LrcReader, StampFormsTagsAndTexts)
{
    // With offset +400, stamps 1000 and 2000 become 600 and 1600; with offset 5000, stamps 1000,
    // 3000 and 6000 become -4000, -2000 and 1000, and only b, the last negative one, is kept and
    // moved to 0. Repeated stamps copy their text, so chorus appears at 1000 and 5000 around
    // verse. Two lines with one stamp and different texts pair up as text and translation, while
    // identical text is kept once.
    runTable({
        {"two-digit fraction", "[00:01.50]a\n[00:03.25]b\n", {"1500-3250 a", "3250-inf b"}},
        {"three-digit fraction", "[00:01.505]a\n[00:02.5]b", {"1505-2500 a", "2500-inf b"}},
        {"four and more fraction digits, rounded", "[00:01.5005]a\n[00:02.123456789]b", {"1501-2123 a", "2123-inf b"}},
        {"one-digit minute", "[0:01.50]a\n[1:02.00]b", {"1500-62000 a", "62000-inf b"}},
        {"no fraction", "[00:01]a\n[00:02]b", {"1000-2000 a", "2000-inf b"}},
        {"hours", "[01:00:01.50]a\n[01:00:02.00]b", {"3601500-3602000 a", "3602000-inf b"}},
        {"colon as decimal point", "[00:07:20]a\n[00:08:5]b", {"7200-8500 a", "8500-inf b"}},
        {"long minutes", "[125:00.00]a", {"7500000-inf a"}},
        {"spaces in the stamp", "[ 00:01.00 ]a\n[00:02.00]  b  ", {"1000-2000 a", "2000-inf b"}},
        {"several stamps repeat the text", "[00:01.00][00:05.00]chorus\n[00:03.00]verse",
         {"1000-3000 chorus", "3000-5000 verse", "5000-inf chorus"}},
        {"out of order, sorted", "[00:09.00]c\n[00:01.00]a\n[00:05.00]b", {"1000-5000 a", "5000-9000 b", "9000-inf c"}},
        {"ID tags ignored", "[ti:Unit 1]\n[ar: Someone]\n[al:Book]\n[au:x]\n[by:y]\n[re:z]\n[ve:1]\n[length: 03:20]\n[00:01.00]a",
         {"1000-inf a"}},
        {"offset makes lines earlier", "[offset:+400]\n[00:01.00]a\n[00:02.00]b", {"600-1600 a", "1600-inf b"}},
        {"negative offset later, spaces", "[offset: -250]\n[00:01.00]a", {"1250-inf a"}},
        {"offset anywhere in the file", "[00:01.00]a\n[00:02.00]b\n[offset:1000]", {"0-1000 a", "1000-inf b"}},
        {"negative times after the offset: the last before 0 starts at 0", "[offset:5000]\n[00:01.00]a\n[00:03.00]b\n[00:06.00]c",
         {"0-1000 b", "1000-inf c"}},
        {"nonsense offset ignored", "[offset:abc]\n[offset:99999999999]\n[00:01.00]a", {"1000-inf a"}},
        {"word stamps removed", "[00:01.00]<00:01.00>Good <00:01.40>morning <00:02.00>\n[00:03.00]b",
         {"1000-3000 Good morning", "3000-inf b"}},
        {"word stamps in brackets removed", "[00:01.00]Good [00:01.40]morning [00:02.00]\n[00:03.00]我[00:03.20]爱[00:03.40]你",
         {"1000-3000 Good morning", "3000-inf 我爱你"}},
        {"other angle brackets kept", "[00:01.00]a <b> c", {"1000-inf a <b> c"}},
        {"empty stamp ends the line", "[00:01.00]a\n[00:02.50]\n[00:04.00]b\n[00:05.00]  ", {"1000-2500 a", "4000-5000 b"}},
        {"bilingual with a bar", "[00:01.00]Good morning.|早上好。\n[00:02.00]b", {"1000-2000 Good morning. | 早上好。", "2000-inf b"}},
        {"a bar in a file that is not bilingual", "[00:01.00]This | or that\n[00:02.00]b\n[00:03.00]c",
         {"1000-2000 This | or that", "2000-3000 b", "3000-inf c"}},
        {"bilingual as two lines", "[00:01.00]Good morning.\n[00:01.00]早上好。\n[00:02.00]b",
         {"1000-2000 Good morning. | 早上好。", "2000-inf b"}},
        {"duplicated stamp and text", "[00:01.00]a\n[00:01.00]a\n[00:02.00]b", {"1000-2000 a", "2000-inf b"}},
        {"lines without a stamp ignored", "title\n[00:01.00]a\njust text\n[xx:yy]c\n[00:02]b",
         {"1000-2000 a", "2000-inf b"}},
        {"bracket text after the stamp kept", "[00:01.00][Music] intro", {"1000-inf [Music] intro"}},
        {"CR LF and CR line ends", "[00:01.00]a\r\n[00:02.00]b\r[00:03.00]c", {"1000-2000 a", "2000-3000 b", "3000-inf c"}},
        {"broken stamps", "[00:01.00\n[:01.00]a\n[00:.5]b\n[00::01]c\n[1:2:3:4:5]d\n[00:01.00]ok", {"1000-inf ok"}},
        {"nothing", "", {}},
    }, lesson::readLrc);
}

// Blocks with an optional index, comma or dot fractions, optional hours and formatting tags
// stripped; cues keep their own ends, unlike LRC lines.
TEST(SrtReader, CuesAsSubRipWritersLeaveThem)
{
    // Dropped: an arrow without two times, an end before its start (5000 to 4000), a cue with no
    // text. The growing cues Good, Good morning and Good morning everyone become one line from
    // 1000 to 4000, and Let's begin runs from 4000, where Let's first shows, to 6000; a line
    // merely repeated, as La la la, stays two lines.
    runTable({
        {"plain", "1\n00:00:01,000 --> 00:00:02,500\nHello\n\n2\n00:00:03,000 --> 00:00:04,000\nWorld\n",
         {"1000-2500 Hello", "3000-4000 World"}},
        {"no index, dot, no hours", "00:01.000 --> 00:02.000\nHello\n\n01:03.5 --> 01:04.25\nWorld", {"1000-2000 Hello", "63500-64250 World"}},
        {"lines joined, tags removed", "1\r\n00:00:01,000 --> 00:00:02,000\r\n<i>Hello</i> <font color=\"red\">there</font>\r\n<b>you</B> {\\an8}<u>two</u>\r\n",
         {"1000-2000 Hello there you two"}},
        {"no blank line between cues", "1\n00:00:01,000 --> 00:00:02,000\nA\n2\n00:00:03,000 --> 00:00:04,000\nB",
         {"1000-2000 A", "3000-4000 B"}},
        {"broken blocks skipped", "1\n00:00:01,000 -> x\nlost\n\n2\n00:00:03,000 --> 00:00:04,000\nB\n\n3\n00:00:05,000 --> 00:00:04,000\nbackwards\n\n4\n00:00:06,000 --> 00:00:07,000\n\n",
         {"3000-4000 B"}},
        {"a placement override alone", "1\n00:00:01,000 --> 00:00:02,000\n{\\an8}Top line", {"1000-2000 Top line"}},
        {"a blank line inside a cue", "1\n00:00:01,000 --> 00:00:03,000\nFirst line\n\nafter the blank\n\n\n2\n00:00:04,000 --> 00:00:05,000\nB\n",
         {"1000-3000 First line after the blank", "4000-5000 B"}},
        {"ruby readings left out", "1\n00:00:01,000 --> 00:00:02,000\n<ruby>漢<rt>かん</rt>字<rt>じ</rt></ruby>を読む",
         {"1000-2000 漢字を読む"}},
        // Roll-up captions: the line being spoken grows a word at a time, then moves up.
        {"rolling captions", "1\n00:00:01,000 --> 00:00:02,000\nGood\n\n2\n00:00:02,000 --> 00:00:03,000\nGood morning\n\n"
                             "3\n00:00:03,000 --> 00:00:04,000\nGood morning everyone\n\n4\n00:00:04,000 --> 00:00:05,000\nGood morning everyone\nLet's\n\n"
                             "5\n00:00:05,000 --> 00:00:06,000\nGood morning everyone\nLet's begin\n\n6\n00:00:06,000 --> 00:00:07,000\nLet's begin\nthe lesson\n",
         {"1000-4000 Good morning everyone", "4000-6000 Let's begin", "6000-7000 the lesson"}},
        {"the same line twice is no rolling file", "1\n00:00:01,000 --> 00:00:02,000\nLa la la\n\n2\n00:00:02,000 --> 00:00:03,000\nLa la la\n\n"
                                                    "3\n00:00:03,000 --> 00:00:04,000\nSing it\n\n4\n00:00:04,000 --> 00:00:05,000\nOnce more\n",
         {"1000-2000 La la la", "2000-3000 La la la", "3000-4000 Sing it", "4000-5000 Once more"}},
        {"out of order, coordinates", "00:00:05,000 --> 00:00:06,000 X1:10 X2:20\nB\n\n00:00:01,000 --> 00:00:02,000\nA",
         {"1000-2000 A", "5000-6000 B"}},
    }, lesson::readSrt);
}

// The header and any text before a timing line are skipped, as are NOTE, STYLE and REGION blocks
// and the cue settings after the times.
TEST(VttReader, CuesWithHeaderBlocksAndMarkup)
{
    // &lrm; and &rlm; vanish and numeric references such as &#39; decode, while an unknown name, a
    // lone ampersand and the surrogate &#xD800; stay as written, and &amp;amp; decodes once. In
    // the rolling captions the 10 ms cues leave no line, and each line runs from the cue where it
    // is spoken, at 500, 3000 and 5500, to that cue's end.
    runTable({
        {"header, ids, settings", "WEBVTT - lesson\nKind: captions\n\nintro\n00:01.000 --> 00:02.000 align:start position:10%\nHello\n\n00:00:03.000 --> 00:00:04.000\nWorld\n",
         {"1000-2000 Hello", "3000-4000 World"}},
        {"NOTE, STYLE and REGION skipped", "WEBVTT\n\nNOTE a note\n00:09.000 --> 00:10.000\nnot a cue\n\nSTYLE\n::cue { color: red }\n\nREGION\nid:r1\n\n00:01.000 --> 00:02.000\nA",
         {"1000-2000 A"}},
        {"voice, class, italics, inline stamps, entities", "WEBVTT\n\n00:01.000 --> 00:03.000\n<v Roger Bingham>We are <c.loud>in</c> <i>New</i> <00:02.000>York &amp; &lt;here&gt;</v>",
         {"1000-3000 We are in New York & <here>"}},
        {"no header", "00:01.000 --> 00:02.000\nA", {"1000-2000 A"}},
        {"character references", "WEBVTT\n\n00:01.000 --> 00:02.000\n&lrm;It&#39;s &#x4E2D;&quot;x&quot;&hellip;&rlm; &unknown; & &#xD800; &amp;amp;",
         {"1000-2000 It's 中\"x\"… &unknown; & &#xD800; &amp;"}},
        {"ruby readings left out", "WEBVTT\n\n00:01.000 --> 00:02.000\n<ruby>漢<rp>(</rp><rt>かん</rt><rp>)</rp>字<rt>じ</rt></ruby>を読む",
         {"1000-2000 漢字を読む"}},
        // A video's automatic captions: each line shown while spoken, then for 10 ms alone, then
        // above the next; a line holding one space is part of its cue.
        {"rolling captions", "WEBVTT\nKind: captions\nLanguage: en\n\n"
                             "00:00:00.500 --> 00:00:02.990 align:start position:0%\n \n"
                             "so<00:00:00.800><c> today</c><00:00:01.200><c> we</c><00:00:01.600><c> talk</c><00:00:02.400><c> about</c><c> trains</c>\n\n"
                             "00:00:02.990 --> 00:00:03.000 align:start position:0%\nso today we talk about trains\n \n\n"
                             "00:00:03.000 --> 00:00:05.490 align:start position:0%\nso today we talk about trains\n"
                             "and<00:00:03.400><c> how</c><00:00:03.800><c> they</c><00:00:04.200><c> run</c>\n\n"
                             "00:00:05.490 --> 00:00:05.500 align:start position:0%\nand how they run\n \n\n"
                             "00:00:05.500 --> 00:00:07.000 align:start position:0%\nand how they run\non<00:00:05.900><c> time</c>\n",
         {"500-2990 so today we talk about trains", "3000-5490 and how they run", "5500-7000 on time"}},
    }, lesson::readVtt);
}

// parseTimedTranscript takes raw bytes and a file name; the name's extension selects the format,
// and it returns nothing for input it will not take as a transcript.
TEST(TranscriptFile, EncodingsAndWhatIsNoTranscript)
{
    // Chinese text gives GB18030 and UTF-8 different bytes, which the next check confirms; with
    // ASCII alone the GB18030 row would prove nothing.
    const QString text = QStringLiteral("[00:01.00]Good morning.|早上好。\n[00:02.00]再见");
    const std::vector<std::string> want{"1000-2000 Good morning. | 早上好。", "2000-inf 再见"};
    QStringEncoder gb("GB18030");
    const QByteArray gbBytes = gb.encode(text);
    ASSERT_NE(gbBytes, text.toUtf8());
    struct Row { const char *name; QByteArray bytes; };
    // The UTF-16 row puts FF FE before the string's own UTF-16 code units, size() of them at two
    // bytes each.
    for (const Row &r : {Row{"UTF-8", text.toUtf8()}, Row{"UTF-8 with mark", "\xEF\xBB\xBF" + text.toUtf8()},
                         Row{"GB18030", gbBytes},
                         Row{"UTF-16 with mark", QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)}}) {
        // The upper-case extension in a.LRC still selects the LRC reader.
        const auto t = lesson::parseTimedTranscript(r.bytes, QStringLiteral("a.LRC"));
        ASSERT_TRUE(t) << r.name;
        // LRC lines carry no ends of their own, so the transcript reports that each end comes from
        // the next line; an SRT file reports the opposite further down.
        EXPECT_TRUE(t->endsFromNextLine);
        EXPECT_EQ(shown(t->lines), want) << r.name;
    }
    // Western Windows subtitles.
    const auto western = lesson::parseTimedTranscript("00:01,000 --> 00:02,000\r\ncaf\xe9 cr\xe8me\r\n", QStringLiteral("x.srt"));
    ASSERT_TRUE(western);
    // The bytes \xe9 and \xe8 are not valid UTF-8 here, and the expected text shows them read as é
    // and è.
    EXPECT_EQ(shown(western->lines), std::vector<std::string>{"1000-2000 café crème"});
    // Each in the encoding its language's files come in, and UTF-16 without a mark.
    struct Legacy { const char *converter; QString text; const char *file; std::vector<std::string> want; };
    // Each text is encoded with the named converter and has no mark, so the encoding must be found
    // from the bytes alone, UTF-16LE included.
    const Legacy legacy[] = {
        {"windows-1251", QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,000\r\nМир меняется.\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nЯ чувствую это в воде.\r\n"),
         "ru.srt", {"1000-2000 Мир меняется.", "3000-4000 Я чувствую это в воде."}},
        {"Big5", QStringLiteral("[00:01.00]月亮代表我的心\r\n[00:04.00]你問我愛你有多深\r\n"), "tw.lrc",
         {"1000-4000 月亮代表我的心", "4000-inf 你問我愛你有多深"}},
        {"Shift_JIS", QStringLiteral("WEBVTT\n\n00:01.000 --> 00:02.000\n今日はいい天気ですね。\n"), "ja.vtt", {"1000-2000 今日はいい天気ですね。"}},
        {"UTF-16LE", QStringLiteral("[00:01.00]Good morning.|早上好。\r\n[00:02.00]再见\r\n"), "u16.lrc",
         {"1000-2000 Good morning. | 早上好。", "2000-inf 再见"}},
    };
    for (const Legacy &l : legacy) {
        QStringEncoder enc(l.converter);
        const auto t = lesson::parseTimedTranscript(enc.encode(l.text), QString::fromLatin1(l.file));
        ASSERT_TRUE(t) << l.file;
        EXPECT_EQ(shown(t->lines), l.want) << l.file;
    }
    // Mixed case, x.Srt, also selects the SubRip reader, whose cues have their own ends.
    const auto srt = lesson::parseTimedTranscript("00:01,000 --> 00:02,000\nA", QStringLiteral("x.Srt"));
    ASSERT_TRUE(srt);
    EXPECT_FALSE(srt->endsFromNextLine);

    // Binary, empty of stamps, an unknown kind, too large: no transcript.
    QByteArray binary("[00:01.00]a\n", 12);
    // Valid stamps surround a NUL and other control bytes, and the whole input is refused rather
    // than read around them.
    binary.append('\0').append("\x01\xff\x00[00:02.00]b", 14);
    EXPECT_FALSE(lesson::parseTimedTranscript(binary, QStringLiteral("a.lrc")));
    EXPECT_FALSE(lesson::parseTimedTranscript("just words", QStringLiteral("a.lrc")));
    // Well-formed LRC under a .txt name is refused: the extension alone rules out the format.
    EXPECT_FALSE(lesson::parseTimedTranscript("[00:01.00]a", QStringLiteral("a.txt")));
    // kMaxTranscriptBytes of filler after a 12-byte line puts the input over the limit, so a valid
    // first line does not save it.
    QByteArray huge("[00:01.00]a\n");
    huge.append(QByteArray(lesson::kMaxTranscriptBytes, 'x'));
    EXPECT_FALSE(lesson::parseTimedTranscript(huge, QStringLiteral("a.lrc")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.lrc"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // resize makes the file one byte past the limit without writing its content; a path that does
    // not exist is refused as well.
    ASSERT_TRUE(f.resize(lesson::kMaxTranscriptBytes + 1));
    f.close();
    EXPECT_FALSE(lesson::readTimedTranscript(path));
    EXPECT_FALSE(lesson::readTimedTranscript(dir.filePath(QStringLiteral("missing.lrc"))));
}

TEST(TranscriptFile, ManyLinesReadWhole)
{
    QByteArray lrc;
    const int n = 100000;
    for (int i = 0; i < n; ++i)
        lrc += QStringLiteral("[%1:%2.00]line %3\n").arg(i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')).arg(i).toUtf8();
    const auto t = lesson::parseTimedTranscript(lrc, QStringLiteral("a.lrc"));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->lines.size(), std::size_t(n));
    EXPECT_EQ(t->lines.back().text, QStringLiteral("line 99999"));
    EXPECT_EQ(t->lines.back().start, 99999.0);
}

TEST(TranscriptFile, FoundBesideTheMedia)
{
    QTemporaryDir dir;
    auto touch = [&](const QString &name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    // The media's name has two dots, yet only its last suffix is swapped: candidates are unit1.b
    // plus a transcript extension, which is why unit1.vtt is passed over.
    const QString media = dir.filePath(QStringLiteral("unit1.b.mp3"));
    touch(QStringLiteral("unit1.b.mp3"));
    EXPECT_EQ(lesson::findTimedTranscript(media), QString());
    touch(QStringLiteral("unit1.b.VTT"));
    touch(QStringLiteral("unit1.vtt"));   // another base name
    EXPECT_EQ(lesson::findTimedTranscript(media), dir.filePath(QStringLiteral("unit1.b.VTT")));
    touch(QStringLiteral("unit1.b.Srt"));
    // Once both exist, the SRT file is preferred to the VTT one.
    EXPECT_EQ(lesson::findTimedTranscript(media), dir.filePath(QStringLiteral("unit1.b.Srt")));
    // A folder of the name does not count.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("unit1.b.lrc")));
    EXPECT_EQ(lesson::findTimedTranscript(media), dir.filePath(QStringLiteral("unit1.b.Srt")));
    touch(QStringLiteral("UNIT1.B.lrc"));   // the base name keeps its case
    EXPECT_EQ(lesson::findTimedTranscript(media), dir.filePath(QStringLiteral("unit1.b.Srt")));
    touch(QStringLiteral("unit1.b.LRC"));
    // An LRC with the exact base name wins over SRT and VTT, whatever the case of its extension.
    EXPECT_EQ(lesson::findTimedTranscript(media), dir.filePath(QStringLiteral("unit1.b.LRC")));
    EXPECT_EQ(lesson::findTimedTranscript(QString()), QString());
}

TEST(TranscriptFile, FittedToTheMedia)
{
    const double inf = std::numeric_limits<double>::infinity();
    const lesson::Transcript t{{1, 3, "a", {}}, {3, 12, "b", {}}, {12, inf, "c", {}}};
    // With length 10, line c starts at 12, past the media, and is dropped, and b's end of 12 is
    // cut to 10.
    EXPECT_EQ(shown(lesson::fitToMedia(t, 10)), (std::vector<std::string>{"1000-3000 a", "3000-10000 b"}));
    // With length 20 every line fits, and c's open end becomes 20.
    EXPECT_EQ(shown(lesson::fitToMedia(t, 20)), (std::vector<std::string>{"1000-3000 a", "3000-12000 b", "12000-20000 c"}));
    // A length of 0 drops the open-ended line but leaves b's end of 12 as read.
    EXPECT_EQ(shown(lesson::fitToMedia(t, 0)), (std::vector<std::string>{"1000-3000 a", "3000-12000 b"}));
    // With length 1 every line starts at or after the end, a at exactly 1, so nothing remains.
    EXPECT_EQ(shown(lesson::fitToMedia(t, 1)), std::vector<std::string>{});
}

}  // namespace
