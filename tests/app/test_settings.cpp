// The settings file's number format, its line reader, where it lives and how it is written.
#include "app/Settings.h"
#include "support/Harness.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>

// Checks the settings file from both ends: values are composed into seven lines ended by CR LF and
// written in place, and the file is read back in bounded chunks, split into lines and parsed.
// Numbers are written as a sign column (a blank or a minus) followed by at most seven significant
// digits. They are read leniently: blanks are skipped, and the text stops at the first character
// that cannot continue the number. The state line is rounded and kept only in the range 0 to 2.
// The folder is the program's own unless that folder cannot hold the file and no file lies there
// already.
TEST(SettingsNumber, WritesBlankOrMinusAndAtMostSevenSignificantDigits)
{
    // Negative zero gets the blank, not a minus. Numbers too large for plain digits are written
    // with an upper-case E and a signed exponent, as in " 1E+30".
    const struct { float v; const char *text; } cases[] = {
        {8160.f, " 8160"},
        {7155.f, " 7155"},
        {10.5f, " 10.5"},
        {-300.f, "-300"},
        {-60.f, "-60"},
        {0.f, " 0"},
        {-0.f, " 0"},
        {1.f / 3.f, " 0.3333333"},
        {2.f / 3.f, " 0.6666667"},
        {1234.5678f, " 1234.568"},
        {0.1f, " 0.1"},
        {-12.25f, "-12.25"},
        {1e30f, " 1E+30"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(settings::formatNumber(c.v), QString::fromLatin1(c.text)) << c.v;
}

TEST(SettingsNumber, WritesAPointWhateverTheLocale)
{
    // A locale with a decimal comma, where one is installed; the C library's formatting
    // would then write "10,5".
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns null for a locale that is not installed, so German is tried first and then
    // French.
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    EXPECT_EQ(settings::formatNumber(10.5f), QStringLiteral(" 10.5"));
    EXPECT_DOUBLE_EQ(settings::readNumber(u" 10.5"), 10.5);
    // The old locale is restored before any skip, so later tests run in it. Both checks above run
    // in either case; the skip only records that a decimal comma was never in force.
    std::setlocale(LC_NUMERIC, old.c_str());
    if (!switched)
        GTEST_SKIP() << "no locale with a decimal comma installed; checked in C only";
}

TEST(SettingsNumber, ReadsLikeTheFileWasMeantToBeRead)
{
    // Blanks and tabs are skipped anywhere, even between sign and digits, so "\t-\t3 00" reads as
    // -300. A comma or a second point ends the number. An exponent without digits, as in "1e+", is
    // dropped and the digits before it are kept. "1e-400" is below the range of double and reads
    // 0.
    const struct { const char16_t *text; double v; } cases[] = {
        {u" 8160", 8160},
        {u"8160", 8160},
        {u"1200px", 1200},
        {u" 12 00", 1200},
        {u"\t-\t3 00", -300},
        {u"1,5", 1},
        {u"-1.5e2", -150},
        {u"-1.5E+2", -150},
        {u"2.5E-1", 0.25},
        {u"", 0},
        {u"   ", 0},
        {u"abc", 0},
        {u"-", 0},
        {u".", 0},
        {u"e5", 0},
        {u"2.5", 2.5},
        {u".5", 0.5},
        {u"5.", 5},
        {u"+7", 7},
        {u"1e", 1},
        {u"1e+", 1},
        {u"1.2.3", 1.2},
        {u"3-4", 3},
        {u"00012", 12},
        {u"0.000", 0},
        {u" 10.5", 10.5},
        {u" 0.3333333", 0.3333333},
        {u"1E+30", 1e30},
        {u"1e-400", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(settings::readNumber(QStringView(c.text)), c.v) << QString::fromUtf16(c.text).toStdString();
}

TEST(SettingsNumber, HugeNumbersReadAsInfinityNotGarbage)
{
    // Out-of-range exponents and 100000 plain nines give the infinity of matching sign, not a
    // wrapped or partial value.
    EXPECT_EQ(settings::readNumber(u"1e999"), HUGE_VAL);
    EXPECT_EQ(settings::readNumber(u"-1e999999999999999999"), -HUGE_VAL);
    const QString digits(100000, QLatin1Char('9'));
    EXPECT_EQ(settings::readNumber(digits), HUGE_VAL);
    // A 1 after 100000 zeros underflows to 0.
    EXPECT_EQ(settings::readNumber(QStringLiteral("0.") + QString(100000, QLatin1Char('0')) + QStringLiteral("1")), 0.0);
}

TEST(SettingsNumber, WrittenNumbersReadBackWithinSevenDigits)
{
    // The bound allows half a unit in the seventh significant digit. For example, 1/3 is written
    // 0.3333333, and reading it back is off by about 3.3e-8, inside the allowed 1.7e-7.
    for (float v : {8160.f, 10.5f, -300.f, 0.f, 1.f / 3.f, 123456.7f, 9999999.f, 12345678.f, 1e30f, -2.5e-8f}) {
        const double back = settings::readNumber(settings::formatNumber(v));
        EXPECT_LE(std::abs(back - v), std::abs(double(v)) * 5e-7) << v;
    }
}

TEST(SettingsState, RoundsHalfToEvenAndAcceptsOnlyZeroOneTwo)
{
    // Halves go to the even neighbour: "2.5" gives 2, "1.5" gives 2 and "0.5" gives 0. Anything
    // that rounds outside 0 to 2, such as "2.6", gives -1. An empty line reads 0, which is a valid
    // state.
    const struct { const char16_t *text; int state; } cases[] = {
        {u" 0", 0}, {u" 1", 1}, {u" 2", 2}, {u"2.5", 2}, {u"1.5", 2}, {u"0.5", 0},
        {u"0.6", 1}, {u"-0.4", 0}, {u"2.4", 2}, {u"3", -1}, {u"2.6", -1}, {u"-1", -1},
        {u"", 0}, {u"1e9", -1}, {u"1e999", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(settings::readState(QStringView(c.text)), c.state) << QString::fromUtf16(c.text).toStdString();
}

TEST(SettingsLines, SplitsAtCrLfAndLoneCrOnly)
{
    // In "a\r\r\nb", the lone CR ends "a", and the CR LF then ends an empty line. The eleven-line
    // case shows that lines past the ninth are neither counted nor kept.
    const struct { QByteArray bytes; int count; QStringList lines; } cases[] = {
        {"", 0, {}},
        {"a", 1, {"a"}},
        {"a\r\n", 1, {"a"}},
        {"a\r\nb", 2, {"a", "b"}},
        {"a\rb\r", 2, {"a", "b"}},
        {"a\nb\r\n", 1, {"a\nb"}},          // a lone LF is text
        {"\r\n\r\n", 2, {"", ""}},
        {"a\r\r\nb", 3, {"a", "", "b"}},
        {" 8160\r\n 7155\r\nSans\r\n 10.5\r\n 0\r\n 1200\r\n 1200\r\n", 7,
         {" 8160", " 7155", "Sans", " 10.5", " 0", " 1200", " 1200"}},
        {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n", 9,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    };
    for (const auto &c : cases) {
        const settings::Lines l = settings::splitLines(c.bytes);
        EXPECT_EQ(l.count, c.count) << c.bytes.toStdString();
        // Every kept slot is checked: the slots past the lines that were read must hold an empty
        // QString.
        for (int i = 0; i < settings::kKeptLines; ++i)
            EXPECT_EQ(l.entries[i], i < c.lines.size() ? c.lines[i] : QString()) << c.bytes.toStdString() << " line " << i;
    }
}

TEST(SettingsLines, CrLfSplitAcrossReadsIsOneBreak)
{
    // The device is read in chunks; a CR closing one chunk and an LF opening the next must not
    // make an extra empty line.
    QByteArray bytes(64 * 1024 - 1, 'x');
    // With 65535 bytes before it, the CR is the last byte of the first 64 KiB and the LF the first
    // byte after it.
    bytes += "\r\nsecond\r\n";
    QBuffer buf(&bytes);
    ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
    const settings::Lines l = settings::readLines(buf);
    EXPECT_EQ(l.count, 2);
    EXPECT_EQ(l.entries[1], QStringLiteral("second"));
}

TEST(SettingsLines, HugeInputsAreReadWithBoundedMemory)
{
    // One line of 1 MB, then the usual values: the long line keeps its beginning, the rest
    // still reads.
    QByteArray longLine = " 9000" + QByteArray(1024 * 1024, '5') + "\r\n 7155\r\n";
    QBuffer b1(&longLine);
    ASSERT_TRUE(b1.open(QIODevice::ReadOnly));
    settings::Lines l = settings::readLines(b1);
    EXPECT_EQ(l.count, 2);
    // The long line is cut to kMaxLineBytes, but its break is still found, so the next line reads
    // whole.
    EXPECT_EQ(l.entries[0].size(), settings::kMaxLineBytes);
    EXPECT_EQ(l.entries[1], QStringLiteral(" 7155"));

    // 10 MB of short lines: reading ends after the ninth.
    QByteArray many;
    many.reserve(10 * 1024 * 1024);
    while (many.size() < 10 * 1024 * 1024)
        many += " 1234\r\n";
    QBuffer b2(&many);
    ASSERT_TRUE(b2.open(QIODevice::ReadOnly));
    l = settings::readLines(b2);
    EXPECT_EQ(l.count, 9);
    // A position under 1 MiB shows that reading stopped after the ninth line instead of consuming
    // the whole buffer.
    EXPECT_LT(b2.pos(), 1024 * 1024);

    // 20 MB without any line break: reading stops at its cap.
    QByteArray flat(20 * 1024 * 1024, '7');
    QBuffer b3(&flat);
    ASSERT_TRUE(b3.open(QIODevice::ReadOnly));
    l = settings::readLines(b3);
    EXPECT_EQ(l.count, 1);
    EXPECT_LE(b3.pos(), settings::kMaxReadBytes);
}

TEST(SettingsFile, ComposesSevenLinesEachEndedByCrLf)
{
    settings::Values v;
    v.width = 8160;
    v.height = 7155;
    v.fontName = QStringLiteral("Noto Sans");
    v.fontSize = 10.5f;
    v.state = 2;
    v.left = -300;
    v.top = 1200;
    // Each number goes through formatNumber, so positive values get a leading blank and -300 has
    // none. The font name is written as it is.
    EXPECT_EQ(settings::compose(v), QByteArray(" 8160\r\n 7155\r\nNoto Sans\r\n 10.5\r\n 2\r\n-300\r\n 1200\r\n"));
}

TEST(SettingsFile, NonAsciiFontNameRoundTripsInTheLocaleEncoding)
{
    settings::Values v;
    v.fontName = QStringLiteral("宋体");
    // The name is encoded and decoded through the locale, and the file keeps its seven lines.
    const settings::Lines l = settings::splitLines(settings::compose(v));
    EXPECT_EQ(l.count, 7);
    EXPECT_EQ(l.entries[2], QStringLiteral("宋体"));
}

TEST(SettingsFile, AFailedWriteKeepsTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Settings.set");
    writeAll(path, "old\r\n");
    // A read-only file makes the write fail, and the old bytes must survive.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    EXPECT_FALSE(settings::writeFile(path, "new\r\n"));
    EXPECT_EQ(readAll(path), QByteArray("old\r\n"));

    // A folder in the file's place is left alone.
    const QString asFolder = dir.path() + QStringLiteral("/sub/Settings.set");
    ASSERT_TRUE(QDir().mkpath(asFolder));
    // A directory at the file's path is neither replaced nor removed.
    EXPECT_FALSE(settings::writeFile(asFolder, "new\r\n"));
    EXPECT_TRUE(QFileInfo(asFolder).isDir());

    // A missing folder is made; a path under an ordinary file cannot be.
    EXPECT_TRUE(settings::writeFile(dir.path() + QStringLiteral("/cfg/Velmora/Settings.set"), "x\r\n"));
    EXPECT_EQ(readAll(dir.path() + QStringLiteral("/cfg/Velmora/Settings.set")), QByteArray("x\r\n"));
    writeAll(dir.path() + QStringLiteral("/plain"), "");
    EXPECT_FALSE(settings::writeFile(dir.path() + QStringLiteral("/plain/Settings.set"), "x\r\n"));
}

TEST(SettingsLocation, ProgramFolderUnlessItCannotHoldTheFile)
{
    QTemporaryDir root;
    const QString prog = root.path() + QStringLiteral("/bin");
    const QString cfg = root.path() + QStringLiteral("/config/Velmora");
    ASSERT_TRUE(QDir().mkpath(prog));
    auto yes = [](const QString &) { return true; };
    auto no = [](const QString &) { return false; };

    // The predicate only decides when the program folder has no Settings.set. Once the file exists
    // there, that folder wins even when the predicate says no.
    EXPECT_EQ(settings::chooseDir(prog, cfg, yes), prog);
    EXPECT_EQ(settings::chooseDir(prog, cfg, no), cfg);
    writeAll(prog + QStringLiteral("/Settings.set"), " 8160\r\n");
    EXPECT_EQ(settings::chooseDir(prog, cfg, no), prog);

    // With the real check: a folder under an ordinary file can hold nothing.
    writeAll(root.path() + QStringLiteral("/file"), "");
    const QString impossible = root.path() + QStringLiteral("/file/bin");
    // The check fails when a part of the path is an ordinary file.
    EXPECT_FALSE(settings::folderWritable(impossible));
    EXPECT_EQ(settings::chooseDir(impossible, cfg, settings::folderWritable), cfg);
    EXPECT_TRUE(settings::folderWritable(prog));

    // An installed program (share/velmora beside its folder) keeps its settings with the user,
    // unless a Settings.set already lies beside it.
    EXPECT_TRUE(settings::programFolderWritable(prog));
    // A share/velmora folder beside bin makes the program folder count as not writable.
    ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/share/velmora")));
    EXPECT_FALSE(settings::programFolderWritable(prog));
    EXPECT_EQ(settings::chooseDir(prog, cfg, settings::programFolderWritable), prog);
    QFile::remove(prog + QStringLiteral("/Settings.set"));
    // With the existing file gone, the user's config folder is chosen.
    EXPECT_EQ(settings::chooseDir(prog, cfg, settings::programFolderWritable), cfg);
}
