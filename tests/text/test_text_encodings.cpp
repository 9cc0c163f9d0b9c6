// Transcripts in any encoding: saved back byte for byte where nobody edited, and a file whose
// bytes would not come back the same is never saved over.
#include "support/TextBytes.h"
#include "support/Harness.h"
#include "codec/EncodingMemory.h"
#include "text/EncodingChoice.h"
#include "text/TextFiles.h"
#include "TextTestUtil.h"

#include <QStringEncoder>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Replaces the first `from` in the pane with `to`, as typing would.
void edit(Harness &h, const QString &from, const QString &to)
{
    QTextCursor cur = h.Rtb.document()->find(from);
    ASSERT_FALSE(cur.isNull()) << from.toStdString();
    cur.insertText(to);
}

std::string hex(const QByteArray &b) { return b.toHex(' ').toStdString(); }

}  // namespace

// Load, change one word, save: every other byte is as it was, bytes 80 to 9F included.
TEST(TextEncodings, AnEditChangesOnlyTheBytesEdited)
{
    struct Case { const char *what; QByteArray before, quick, slow, after; };
    const Case cases[] = {
        {"Windows-1252", B("It\x92s a \x93"), B("quick"), B("slow"), B("\x94 test \x96 caf\xE9 \x80 \x9F\r\n")},
        {"Windows-1252, last line unended", B("\x91"), B("quick"), B("slow"), B("\x92 \x8A\x8C \x9A\x9C")},
        {"Windows-1251", encodedAs("windows-1251", QStringLiteral("Мир меняется, ")), B("quick"), B("slow"),
         encodedAs("windows-1251", QStringLiteral(" я чувствую это в воде.\r\n"))},
        {"Big5", big5(QStringLiteral("我們今天去學校讀書，")), B("quick"), B("slow"), big5(QStringLiteral("天氣很好。老師說我們要認真聽寫。\r\n"))},
        {"GB18030", gb18030(QStringLiteral("第一课 丂")), B("quick"), B("slow"), gb18030(QStringLiteral("：听写\r\n"))},
        {"UTF-8", B("\xE2\x80\x9C"), B("quick"), B("slow"), B("\xE2\x80\x9D \xC2\x80\xC2\x9F\r\n")},
        {"UTF-8 with its mark", B("\xEF\xBB\xBF\xE2\x80\x98"), B("quick"), B("slow"), B("\xE2\x80\x99\r\n")},
        {"UTF-16 LE", B("\xFF\xFE\x18\x20"), B("q\0u\0i\0c\0k\0"), B("s\0l\0o\0w\0"), B("\x19\x20\x80\x00\r\0\n\0")},
        {"UTF-16 BE", B("\xFE\xFF\x20\x18"), B("\0q\0u\0i\0c\0k"), B("\0s\0l\0o\0w"), B("\x20\x19\x00\x9F\0\r\0\n")},
    };
    for (const Case &k : cases) {
        Harness h;
        const QString path = h.path("voa.txt");
        writeAll(path, k.before + k.quick + k.after);
        QString why;
        ASSERT_TRUE(text::bindTextFile(h.c, path, why)) << k.what;
        EXPECT_TRUE(h.dlg.notices.isEmpty()) << k.what;
        text::Save(h.c);   // unedited: the very bytes
        EXPECT_EQ(hex(readAll(path)), hex(k.before + k.quick + k.after)) << k.what;
        edit(h, "quick", "slow");
        text::Save(h.c);
        EXPECT_EQ(hex(readAll(path)), hex(k.before + k.slow + k.after)) << k.what;
        EXPECT_TRUE(h.dlg.fileAsks.empty()) << k.what;
        EXPECT_FALSE(text::hasUnsavedChanges(h.c)) << k.what;
    }
}

// A file that does not decode and encode back identically is told of on load, and Save asks for
// a new name beside it (refusing the file itself) and writes UTF-8 there. A text its file's
// encoding cannot hold goes the same way, without the notice.
TEST(TextEncodings, AFileThatCannotTakeTheTextBackIsNeverSavedOver)
{
    struct Case { const char *what; QByteArray file; bool told; QString typed; QByteArray written; };
    const Case cases[] = {
        {"UTF-8 mark, then a stray byte", B("\xEF\xBB\xBF" "a\xFF" "b\r\n"), true, "", B("a\xEF\xBF\xBD" "b!\r\n")},
        {"UTF-16 cut inside a unit", B("\xFF\xFE" "a\x00" "b"), true, "", B("a\xEF\xBF\xBD!\r\n")},
        {"Windows-1252 given a Chinese word", B("caf\xE9\r\n"), false, "听", B("caf\xC3\xA9听!\r\n")},
    };
    for (const Case &k : cases) {
        Harness h;
        const QString path = h.path("voa.txt");
        writeAll(path, k.file);
        QString why;
        ASSERT_TRUE(text::bindTextFile(h.c, path, why)) << k.what;
        ASSERT_EQ(h.dlg.notices.size(), k.told ? 1 : 0) << k.what;
        if (k.told)
            EXPECT_TRUE(h.dlg.notices[0].contains(path)) << k.what;
        QTextCursor end(h.Rtb.document());
        end.movePosition(QTextCursor::End);
        end.movePosition(QTextCursor::PreviousBlock);
        end.movePosition(QTextCursor::EndOfBlock);
        end.insertText(k.typed + "!");
        // The file itself is refused, then a new name taken.
        h.dlg.files = {path, h.path("mine.txt")};
        text::Save(h.c);
        ASSERT_EQ(h.dlg.fileAsks.size(), 2u) << k.what;
        EXPECT_EQ(h.dlg.fileAsks[0].fileName, h.path("voa (UTF-8).txt")) << k.what;
        EXPECT_EQ(h.dlg.errors.size(), 1) << k.what;
        EXPECT_EQ(hex(readAll(path)), hex(k.file)) << k.what;
        EXPECT_EQ(readAll(h.path("mine.txt")), k.written) << k.what;
        EXPECT_EQ(h.st.TxtPath, h.path("mine.txt")) << k.what;
        EXPECT_FALSE(text::hasUnsavedChanges(h.c)) << k.what;
        // From now on the new file is saved as any other.
        end.insertText("?");
        text::Save(h.c);
        EXPECT_EQ(h.dlg.fileAsks.size(), 2u) << k.what;
        EXPECT_TRUE(readAll(h.path("mine.txt")).endsWith("!?\r\n")) << k.what;
        EXPECT_EQ(hex(readAll(path)), hex(k.file)) << k.what;
    }
}

// Save as from such a file writes UTF-8 too: the encoding read cannot give the text back.
TEST(TextEncodings, SaveAsFromAFileThatCannotTakeTheTextWritesUtf8)
{
    Harness h;
    writeAll(h.path("voa.txt"), B("\xEF\xBB\xBF" "a\xFF\r\n"));
    QString why;
    ASSERT_TRUE(text::bindTextFile(h.c, h.path("voa.txt"), why));
    h.dlg.files = {h.path("other.txt")};
    text::SaveAs(h.c);
    EXPECT_EQ(readAll(h.path("other.txt")), B("a\xEF\xBF\xBD\r\n"));
}

namespace {

// The chosen encodings kept in the harness's folder, as a run's configuration keeps them.
struct Remembering {
    explicit Remembering(const Harness &h) { codec::rememberEncodingsIn(h.path("config/text-encodings")); }
    ~Remembering() { codec::rememberEncodingsIn(QString()); }
};

}  // namespace

// A short Traditional lyric is taken for GB18030 and the hint says so; 文字编码's Big5 reads it
// again as written, a save keeps its bytes and writes an edit in Big5, and the choice holds at the
// next run.
TEST(TextEncodingChoice, AWrongGuessIsReadAgainAsChosenSavedInItAndRemembered)
{
    Harness h;
    Remembering memory(h);
    const QString path = h.path("lyric.txt");
    const QByteArray lyric = big5(QStringLiteral("星星點點亮\r\n"));
    writeAll(path, lyric);
    QStringList told;
    h.c.tell = [&told](const QString &s) { told << s; };
    QString why;
    ASSERT_TRUE(text::bindTextFile(h.c, path, why));
    EXPECT_NE(text::paneText(h.Rtb), QStringLiteral("星星點點亮\r\n"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("GB18030"))) << told[0].toStdString();
    EXPECT_EQ(text::encodingInUse(h.c), codec::Encoding::Gb18030);

    ASSERT_TRUE(text::readAgainAs(h.c, codec::Encoding::Big5));
    EXPECT_EQ(text::paneText(h.Rtb), QStringLiteral("星星點點亮\r\n"));
    EXPECT_EQ(text::encodingInUse(h.c), codec::Encoding::Big5);
    EXPECT_TRUE(h.dlg.questions.empty());   // nothing unsaved, nothing asked
    text::Save(h.c);
    EXPECT_EQ(hex(readAll(path)), hex(lyric));
    edit(h, "亮", "亮晶晶");
    text::Save(h.c);
    EXPECT_EQ(hex(readAll(path)), hex(big5(QStringLiteral("星星點點亮晶晶\r\n"))));

    Harness next;
    codec::rememberEncodingsIn(h.path("config/text-encodings"));   // the next run reads the memory afresh
    told.clear();
    next.c.tell = [&told](const QString &s) { told << s; };
    ASSERT_TRUE(text::bindTextFile(next.c, path, why));
    EXPECT_EQ(text::paneText(next.Rtb), QStringLiteral("星星點點亮晶晶\r\n"));
    EXPECT_TRUE(told.isEmpty());
}

// Unsaved text is offered for saving first: Cancel keeps it and reads nothing; a character the
// chosen encoding lacks is never written over the file.
TEST(TextEncodingChoice, UnsavedTextIsOfferedAndNeverLost)
{
    Harness h;
    Remembering memory(h);
    const QString path = h.path("lesson.txt");
    const QByteArray bytes = big5(QStringLiteral("我們今天去學校讀書，天氣很好。老師說我們要認真聽寫。\r\n"));
    writeAll(path, bytes);
    QString why;
    ASSERT_TRUE(text::bindTextFile(h.c, path, why));
    ASSERT_EQ(text::encodingInUse(h.c), codec::Encoding::Big5);
    edit(h, "今天", "明天");
    h.dlg.answers = {MsgAnswer::Cancel};
    EXPECT_FALSE(text::readAgainAs(h.c, codec::Encoding::Gb18030));
    EXPECT_TRUE(h.Rtb.toPlainText().startsWith(QStringLiteral("我們明天")));
    EXPECT_EQ(codec::rememberedEncoding(path), std::nullopt);

    // Simplified characters Big5 lacks: the save goes to a new UTF-8 file beside it.
    edit(h, "聽寫", "听写");
    h.dlg.files = {h.path("lesson (UTF-8).txt")};
    text::Save(h.c);
    EXPECT_EQ(hex(readAll(path)), hex(bytes));
    EXPECT_TRUE(readAll(h.path("lesson (UTF-8).txt")).contains(QStringLiteral("听写").toUtf8()));

    Harness empty;
    EXPECT_FALSE(text::readAgainAs(empty.c, codec::Encoding::Big5));   // no file: nothing to read
}
