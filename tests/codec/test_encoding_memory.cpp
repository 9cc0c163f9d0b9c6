// The encoding a learner chose for a file, kept for that file across runs.
#include "support/TextBytes.h"
#include "codec/EncodingMemory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using codec::Encoding;

namespace {

struct MemoryIn {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("config/text-encodings"));
    MemoryIn() { codec::rememberEncodingsIn(file); }
    ~MemoryIn() { codec::rememberEncodingsIn(QString()); }
};

}  // namespace

TEST(EncodingMemory, AChoiceHoldsForItsFileAfterARestart)
{
    MemoryIn m;
    const QString lyric = m.dir.filePath(QStringLiteral("歌词.txt"));
    const QString odd = m.dir.filePath(QStringLiteral("tab\there\nand 100%.txt"));
    const QString other = m.dir.filePath(QStringLiteral("other.txt"));
    EXPECT_EQ(codec::rememberedEncoding(lyric), std::nullopt);
    ASSERT_TRUE(codec::rememberEncoding(lyric, Encoding::Gb18030));
    ASSERT_TRUE(codec::rememberEncoding(odd, Encoding::Utf16LeBare));   // kept as its family
    ASSERT_TRUE(codec::rememberEncoding(lyric, Encoding::Big5));        // the newer choice wins

    codec::rememberEncodingsIn(m.file);   // as the next run starts: read from the file
    EXPECT_EQ(codec::rememberedEncoding(lyric), Encoding::Big5);
    EXPECT_EQ(codec::rememberedEncoding(odd), Encoding::Utf16Le);
    EXPECT_EQ(codec::rememberedEncoding(other), std::nullopt);

    // Every reader of the file reads it the chosen way, the detector's guess notwithstanding.
    const QByteArray bytes = big5(QStringLiteral("星星點點亮"));
    EXPECT_EQ(codec::decodeFile(bytes, lyric).text, QStringLiteral("星星點點亮"));
    EXPECT_EQ(codec::decodeFile(bytes, other).text, codec::decode(bytes).text);
}

TEST(EncodingMemory, ADamagedFileForgetsOnlyWhatItCannotSay)
{
    MemoryIn m;
    QFile f(m.file);
    ASSERT_TRUE(QDir().mkpath(m.dir.filePath(QStringLiteral("config"))));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Big5\t/a.txt\nnonsense\nNoSuchEncoding\t/b.txt\n\tc.txt\nKOI8-R\t/d.txt");
    f.close();
    codec::rememberEncodingsIn(m.file);
    EXPECT_EQ(codec::rememberedEncoding(QStringLiteral("/a.txt")), Encoding::Big5);
    EXPECT_EQ(codec::rememberedEncoding(QStringLiteral("/b.txt")), std::nullopt);
    EXPECT_EQ(codec::rememberedEncoding(QStringLiteral("/d.txt")), Encoding::Koi8R);
}

TEST(EncodingMemory, WithoutAFileNothingIsRememberedAcrossRuns)
{
    codec::rememberEncodingsIn(QString());
    EXPECT_FALSE(codec::rememberEncoding(QStringLiteral("/x.txt"), Encoding::Big5));
    EXPECT_EQ(codec::rememberedEncoding(QStringLiteral("/x.txt")), Encoding::Big5);   // for this run
    codec::rememberEncodingsIn(QString());
    EXPECT_EQ(codec::rememberedEncoding(QStringLiteral("/x.txt")), std::nullopt);
}
