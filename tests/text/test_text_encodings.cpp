// Transcripts in any encoding: saved back byte for byte where nobody edited, and a file whose
// bytes would not come back the same is never saved over.
#include "support/TextBytes.h"
#include "support/Harness.h"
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
        {"Windows-1252", B("It\x92s a \x93"), B("quick"), B("slow"), B("\x94 test \x96 caf\xE9 \x80\x8D\x9F\r\n")},
        {"Windows-1252, last line unended", B("\x91"), B("quick"), B("slow"), B("\x92 \x81\x8F\x90\x9D")},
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
