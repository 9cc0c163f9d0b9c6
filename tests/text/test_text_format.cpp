// The dictation file format: reading, writing, encodings, names, and files that cannot be used.
#include "support/TextBytes.h"
#include "support/Harness.h"
#include "text/TextFiles.h"
#include "TextTestUtil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using text::loadf;
using text::paneText;
using text::savf;
using text::setPaneText;

TEST(TextFormat, LoadsEveryLineFollowedByCrLf)
{
    struct Case { const char *what; QByteArray file; QString pane; };
    const Case cases[] = {
        {"zero bytes", B(""), ""},
        {"one line without end", B("abc"), "abc\r\n"},
        {"ended line", B("abc\r\n"), "abc\r\n"},
        {"last line without end", B("a\r\nb"), "a\r\nb\r\n"},
        {"only a line end", B("\r\n"), "\r\n"},
        {"empty lines", B("\r\n\r\n"), "\r\n\r\n"},
        {"lone LF is a character", B("a\nb"), "a\nb\r\n"},
        {"lone LF at the end", B("a\n"), "a\n\r\n"},
        {"lone CR ends a line", B("a\rb"), "a\r\nb\r\n"},
        {"CR CR LF", B("a\r\r\nb"), "a\r\n\r\nb\r\n"},
        {"LF CR", B("\n\r"), "\n\r\n"},
        {"NUL bytes kept", B("a\0b\r\n\0"), QString("a") + QChar(0) + "b\r\n" + QChar(0) + "\r\n"},
        {"UTF-8 Chinese", QString("听写\r\n第二行").toUtf8(), "听写\r\n第二行\r\n"},
        {"GB18030 Chinese", gb18030("听写\r\n第二行"), "听写\r\n第二行\r\n"},
        {"no-break space kept", QString("a\u00a0b").toUtf8(), "a\u00a0b\r\n"},
    };
    for (const Case &k : cases) {
        Harness h;
        writeAll(h.path("t.txt"), k.file);
        setPaneText(h.Rtb, "old text");
        EXPECT_TRUE(loadf(h.Rtb, h.path("t.txt"))) << k.what;
        EXPECT_EQ(paneText(h.Rtb), k.pane) << k.what;
    }
}

// A typed text is saved with its last line ended by CR LF, and with no second one.
TEST(TextFormat, SavesPaneTextWithItsLastLineEnded)
{
    struct Case { const char *what; QString pane; QByteArray file; };
    const Case cases[] = {
        {"empty pane", "", B("\r\n")},
        {"letters", "abc", B("abc\r\n")},
        {"text ending in a break", "abc\r\n", B("abc\r\n")},
        {"text ending in an empty line", "abc\r\n\r\n", B("abc\r\n\r\n")},
        {"lone LF at the end", "abc\n", B("abc\n\r\n")},
        {"lone LF", "a\nb", B("a\nb\r\n")},
        {"NUL", QString("a") + QChar(0) + "b", B("a\0b\r\n")},
        {"Chinese in the locale's encoding", "你好", QString("你好\r\n").toUtf8()},
    };
    for (const Case &k : cases) {
        Harness h;
        setPaneText(h.Rtb, k.pane);
        EXPECT_TRUE(savf(h.c, h.path("t.txt"))) << k.what;
        EXPECT_EQ(readAll(h.path("t.txt")), k.file) << k.what;
        EXPECT_TRUE(h.dlg.errors.isEmpty()) << k.what;
    }
}

// A file loaded and saved again without an edit is written byte for byte as it was, in its
// encoding, with or without its final line break; an edit is saved in the same form.
TEST(TextFormat, LoadThenSaveWritesTheSameBytes)
{
    auto utf16 = [](const QString &t, bool le) {
        QStringEncoder enc(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::WriteBom);
        return QByteArray(enc.encode(t));
    };
    const QString chinese = QStringLiteral("第一课\r\n听写");
    struct Case { const char *what; QByteArray file; QByteArray edited; };
    const Case cases[] = {
        {"final break", B("abc\r\n"), B("abc\r\nX\r\n")},
        {"no final break", B("a\r\nb"), B("a\r\nb\r\nX")},
        {"empty lines at the end", B("a\r\n\r\n\r\n"), B("a\r\n\r\n\r\nX\r\n")},
        {"zero bytes", B(""), B("X")},
        {"only a line end", B("\r\n"), B("\r\nX\r\n")},
        {"lone LF at the end", B("a\n"), B("a\n\r\nX")},
        {"UTF-8", (chinese + "\r\n").toUtf8(), (chinese + "\r\nX\r\n").toUtf8()},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + chinese.toUtf8(), "\xEF\xBB\xBF" + (chinese + "\r\nX").toUtf8()},
        {"UTF-16 LE with a mark", utf16(chinese + "\r\n", true), utf16(chinese + "\r\nX\r\n", true)},
        {"UTF-16 BE with a mark", utf16(chinese, false), utf16(chinese + "\r\nX", false)},
        {"GB18030", gb18030(chinese + "\r\n"), gb18030(chinese + "\r\nX\r\n")},
    };
    for (const Case &k : cases) {
        Harness h;
        writeAll(h.path("lesson.txt"), k.file);
        h.dlg.files = {h.path("lesson.txt")};
        text::LoadTxt(h.c);
        ASSERT_EQ(h.st.TxtPath, h.path("lesson.txt")) << k.what;
        text::Save(h.c);
        EXPECT_EQ(readAll(h.path("lesson.txt")), k.file) << k.what;
        // Saved again after the save: still the same bytes.
        text::Save(h.c);
        EXPECT_EQ(readAll(h.path("lesson.txt")), k.file) << k.what;

        // A line typed at the very end (the pane's last, empty line), then Save: the same
        // encoding, and a last line ended or not as the file's was.
        h.Rtb.moveCursor(QTextCursor::End);
        h.Rtb.insertPlainText("X");
        text::Save(h.c);
        EXPECT_EQ(readAll(h.path("lesson.txt")), k.edited) << k.what;
        EXPECT_TRUE(h.dlg.errors.isEmpty()) << k.what;
    }
}

// A text saved and loaded again comes back as it was saved, and saves to the same bytes:
// no cycle adds a line.
TEST(TextFormat, SaveLoadCyclesAreStable)
{
    for (const QString &pane : {QString("abc"), QString("abc\r\n"), QString("a\r\n\r\n"), QString()}) {
        Harness h;
        setPaneText(h.Rtb, pane);
        ASSERT_TRUE(savf(h.c, h.path("t.txt")));
        const QByteArray first = readAll(h.path("t.txt"));
        for (int cycle = 0; cycle < 3; ++cycle) {
            QString why;
            ASSERT_TRUE(text::bindTextFile(h.c, h.path("t.txt"), why));
            text::Save(h.c);
            EXPECT_EQ(readAll(h.path("t.txt")), first) << visible(pane) << " cycle " << cycle;
        }
    }
}

TEST(TextFormat, PaneTextKeepsBothKindsOfBreak)
{
    const QString cases[] = {
        "", "x", "a\r\nb", "a\nb", "a\r\n\nb\n\r\n", "\r\n", "\n", "\n\n\r\n\r\n",
        "a\u00a0b", "前\r\n后\n",
    };
    for (const QString &t : cases) {
        QPlainTextEdit box;
        setPaneText(box, t);
        EXPECT_EQ(paneText(box), t);
    }
    // A lone CR can only be a line end in the pane.
    QPlainTextEdit box;
    setPaneText(box, "a\rb");
    EXPECT_EQ(paneText(box), "a\r\nb");
}

TEST(TextFormat, UnsavedChangesCompareExactly)
{
    struct Case { QString pane, saved; bool changed; };
    const Case cases[] = {
        {"", "", false},
        {"abc\r\n", "abc\r\n", false},
        {"abc", "abc\r\n", true},
        {"a\r\nb", "a\nb", true},
        {"Abc", "abc", true},
        {"a\u00a0b", "a b", true},
        {"ab", "ba", true},
    };
    for (const Case &k : cases) {
        Harness h;
        setPaneText(h.Rtb, k.pane);
        setPaneText(h.rtb2, k.saved);
        EXPECT_EQ(text::hasUnsavedChanges(h.c), k.changed) << visible(k.pane) << " vs " << visible(k.saved);
    }
}

TEST(TextFormat, EditingBackToTheSavedTextLeavesNoChanges)
{
    Harness h;
    setPaneText(h.Rtb, "abc");
    setPaneText(h.rtb2, "abc");
    h.Rtb.moveCursor(QTextCursor::End);
    h.Rtb.insertPlainText("d");
    EXPECT_TRUE(text::hasUnsavedChanges(h.c));
    h.Rtb.textCursor().deletePreviousChar();
    EXPECT_FALSE(text::hasUnsavedChanges(h.c));
}

TEST(TextFormat, EmptyNamesDoNothing)
{
    Harness h;
    setPaneText(h.Rtb, "keep");
    EXPECT_TRUE(loadf(h.Rtb, QString()));
    EXPECT_EQ(paneText(h.Rtb), "keep");

    EXPECT_FALSE(savf(h.c, QString()));
    EXPECT_TRUE(QDir(h.dir.path()).isEmpty());
    EXPECT_TRUE(h.dlg.errors.isEmpty());
}

TEST(TextNames, SavfAppendsTxtUnlessTheNameEndsSo)
{
    struct Case { const char *given; const char *written; };
    const Case cases[] = {
        {"lesson", "lesson.txt"},
        {"A.TXT", "A.TXT"},
        {"b.Txt", "b.Txt"},
        {"x.txt.bak", "x.txt.bak.txt"},
        {"unit1.mp3", "unit1.mp3.txt"},
        {"a.b/c", "a.b/c.txt"},
        {".txt", ".txt"},
        {"txt", "txt.txt"},
    };
    for (const Case &k : cases) {
        Harness h;
        QDir(h.dir.path()).mkpath("a.b");
        setPaneText(h.Rtb, "x");
        EXPECT_TRUE(savf(h.c, h.path(k.given))) << k.given;
        EXPECT_EQ(readAll(h.path(k.written)), B("x\r\n")) << k.given;
        // Exactly one file written: the given name itself stays untouched.
        QStringList all;
        for (const QString &f : QDir(h.dir.path()).entryList(QDir::Files | QDir::Hidden))
            all << f;
        for (const QString &f : QDir(h.path("a.b")).entryList(QDir::Files | QDir::Hidden))
            all << "a.b/" + f;
        EXPECT_EQ(all, QStringList{k.written}) << k.given;
    }
}

TEST(TextNames, LsCutsOnlyTheFileNamesExtension)
{
    struct Case { const char *in; const char *out; };
    const Case cases[] = {
        {"/music/lesson 1.mp3", "/music/lesson 1"},
        {"/a.b/c.d.txt", "/a.b/c.d"},
        {"", ""},
        {"/dict/lesson", "/dict/lesson"},
        {"/a.b/c", "/a.b/c"},
        {"/d/.hidden", "/d/.hidden"},
        {"/d/.hidden.txt", "/d/.hidden"},
        {"/d/..", "/d/.."},
        {"/d/dir.x/", "/d/dir.x/"},
        {"/d/a.", "/d/a"},
        {"a.b", "a"},
        {"x", "x"},
        {".", "."},
    };
    for (const Case &k : cases)
        EXPECT_EQ(text::Ls(k.in), QString(k.out)) << k.in;
}

TEST(TextNames, ProposedNameLiesBesideTheMedia)
{
    struct Case { std::optional<QString> url; const char *proposal; };
    const Case cases[] = {
        {QString("file:///listen/unit1.mp3"), "/listen/unit1.txt"},
        {QString("/listen/unit1.mp3"), "/listen/unit1.txt"},
        {QString("file:///listen/a.b.mp3"), "/listen/a.b.txt"},
        {QString("file:///listen/v1.0/track"), "/listen/v1.0/track.txt"},
    };
    for (const Case &k : cases) {
        Harness h;
        h.mp.url = k.url;
        EXPECT_EQ(text::proposedTextName(h.c), k.proposal) << k.url.value_or("<fails>").toStdString();
    }
}

// With no media open, a dictation of one's own goes to the documents folder under a dated name,
// never to a hidden ".txt" in the home folder; where there is no documents folder, the home one.
TEST(TextNames, OwnDictationIsProposedInTheDocumentsFolder)
{
    QTemporaryDir home;
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    QDir(home.path()).mkpath("config");
    QDir(home.path()).mkpath("文档");
    const QString docs = home.filePath("文档");
    {
        QFile dirs(home.filePath("config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write(("XDG_DOCUMENTS_DIR=\"" + docs + "\"\n").toUtf8());
    }
    const QDate day(2026, 3, 7);
    struct Case { std::optional<QString> url; QString proposal; };
    const Case cases[] = {
        {QString(), docs + "/听写 2026-03-07.txt"},
        {std::nullopt, docs + "/听写 2026-03-07.txt"},
        {QString("file:///listen/unit1.mp3"), "/listen/unit1.txt"},
    };
    for (const Case &k : cases) {
        Harness h;
        h.mp.url = k.url;
        EXPECT_EQ(text::proposedTextName(h.c, day), k.proposal);
    }
    QDir(docs).removeRecursively();
    Harness h;
    EXPECT_EQ(text::proposedTextName(h.c, day), QDir::homePath() + "/听写 2026-03-07.txt");
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

// Input a learner may pick by mistake: it loads (or is refused) without a crash or a hang.
TEST(TextFormat, OddFilesLoadWithoutHarm)
{
    Harness h;
    QByteArray binary(64 * 1024, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7919 + i / 13) & 0xff);
    writeAll(h.path("binary.bin"), binary);
    ASSERT_TRUE(loadf(h.Rtb, h.path("binary.bin")));
    EXPECT_FALSE(h.Rtb.document()->isEmpty());

    QByteArray breaks;
    for (int i = 0; i < 100000; ++i)
        breaks += (i % 3 == 0) ? "\r" : (i % 3 == 1) ? "\n" : "x";
    writeAll(h.path("breaks.txt"), breaks);
    ASSERT_TRUE(loadf(h.Rtb, h.path("breaks.txt")));
    EXPECT_EQ(h.Rtb.document()->blockCount(), 100000 / 3 + 2);
}

// Large, but within reach: 50 MB of dictation lines.
TEST(TextFormat, FiftyMegabytesLoad)
{
    Harness h;
    QByteArray big;
    const QByteArray line = QString("第%1行 listen and write it down\r\n").toUtf8();
    while (big.size() < 50 * 1024 * 1024)
        big += line;
    writeAll(h.path("big.txt"), big);
    ASSERT_TRUE(loadf(h.Rtb, h.path("big.txt")));
    EXPECT_EQ(h.Rtb.document()->blockCount(), big.count('\n') + 1);
}

TEST(TextFormat, TenMegabyteLineLoads)
{
    Harness h;
    const QByteArray longLine(10 * 1024 * 1024, 'w');
    writeAll(h.path("long.txt"), longLine);
    ASSERT_TRUE(loadf(h.Rtb, h.path("long.txt")));
    EXPECT_EQ(paneText(h.Rtb).size(), longLine.size() + 2);
}

// A file beyond any dictation text is refused before it is read.
TEST(TextFormat, HugeFileIsRefusedAndBoxKept)
{
    Harness h;
    QFile f(h.path("huge.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(qint64(300) * 1024 * 1024));   // sparse: takes no disk space
    f.close();
    setPaneText(h.Rtb, "keep");
    EXPECT_FALSE(loadf(h.Rtb, h.path("huge.txt")));
    EXPECT_EQ(paneText(h.Rtb), "keep");
}

TEST(TextFormat, UnreadableFileLeavesBoxUnchanged)
{
    Harness h;
    QDir(h.dir.path()).mkdir("folder.txt");
    // /dev/zero would never end if it were read.
    const QStringList names = {h.path("missing.txt"), h.path("folder.txt"), "/dev/null/x.txt", "/dev/zero"};
    for (const QString &name : names) {
        setPaneText(h.Rtb, "keep\r\n");
        EXPECT_FALSE(loadf(h.Rtb, name)) << name.toStdString();
        EXPECT_EQ(paneText(h.Rtb), "keep\r\n") << name.toStdString();
    }
}

// Writes that cannot happen: the old file stays as it was, the user is told which file and
// why, and savf reports failure.
TEST(TextSaveFailure, TargetIsAFolderOrItsFolderIsGone)
{
    struct Case { const char *what; const char *target; };
    const Case cases[] = {
        {"target is a folder", "folder.txt"},
        {"name without .txt naming a folder", "folder"},
        {"folder gone", "gone/lesson.txt"},
    };
    for (const Case &k : cases) {
        Harness h;
        QDir(h.dir.path()).mkdir("folder.txt");
        QDir(h.dir.path()).mkdir("gone");
        QDir(h.dir.path()).rmdir("gone");
        setPaneText(h.Rtb, "text");
        EXPECT_FALSE(savf(h.c, h.path(k.target))) << k.what;
        ASSERT_EQ(h.dlg.errors.size(), 1) << k.what;
        EXPECT_TRUE(h.dlg.errors[0].startsWith("无法保存文件 ")) << k.what;
        EXPECT_TRUE(h.dlg.errors[0].contains(h.dir.path())) << k.what;
        EXPECT_TRUE(QFileInfo(h.path("folder.txt")).isDir()) << k.what;
        EXPECT_EQ(QDir(h.path("folder.txt")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{}) << k.what;
    }
}

TEST(TextSaveFailure, FullDiskKeepsOldFileWholeAndTextUnsaved)
{
    // Beyond the write buffer the write itself fails; within it, only the final flush does.
    struct Case { const char *what; int chars; };
    for (const Case k : {Case{"fails while writing", 64 * 1024}, Case{"fails at the last flush", 4000}}) {
        Harness h;
        const QString target = h.path("lesson.txt");
        const QByteArray old = B("old lesson\r\n");
        writeAll(target, old);
        h.st.HasTxt = true;
        h.st.TxtPath = target;
        setPaneText(h.rtb2, "old lesson\r\n");
        setPaneText(h.Rtb, QString(k.chars, QChar('n')));
        h.dlg.answers = {MsgAnswer::Yes};

        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            // The child can write no file beyond 1 KB, as on a disk that is full.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit lim{1024, 1024};
            setrlimit(RLIMIT_FSIZE, &lim);
            text::Save(h.c);
            int code = 0;
            if (!text::hasUnsavedChanges(h.c)) code |= 1;
            if (h.dlg.errors.isEmpty() || !h.dlg.errors[0].contains(target)) code |= 2;
            // Yes in the prompt with the file bound: the failed save must not let the text go.
            if (text::AskSave(h.c, "*.txt") != text::AskResult::Cancel) code |= 4;
            _exit(code);
        }
        const std::optional<int> ended = waitChild(pid);
        ASSERT_TRUE(ended.has_value()) << "the child did not end within its deadline";
        const int status = *ended;
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << k.what << " (1: text counted saved, 2: failure not told, 4: prompt let the text go)";
        EXPECT_EQ(readAll(target), old) << k.what;
        EXPECT_EQ(QDir(h.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"lesson.txt"}) << k.what;
    }
}

// A name that leads to a device (here a link to /dev/full, which refuses every byte as a full
// disk does): Save as, Save and the prompt each tell the learner and leave the text unsaved,
// and the device stays a device.
TEST(TextSaveFailure, LinkToDevFullIsToldAndLeavesTheTextUnsaved)
{
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const QDateTime devTime = QFileInfo("/dev/full").lastModified();
    Harness h;
    ASSERT_TRUE(QFile::link("/dev/full", h.path("full.txt")));
    setPaneText(h.Rtb, "dictation");

    h.dlg.files = {h.path("full.txt")};
    h.dlg.answers = {MsgAnswer::Yes};   // replace the "file" that is there
    text::SaveAs(h.c);
    EXPECT_EQ(h.dlg.errors.size(), 1);
    EXPECT_TRUE(text::hasUnsavedChanges(h.c));
    EXPECT_FALSE(h.st.HasTxt);

    // The same link bound (as if loaded earlier): Save and the prompt's Yes.
    h.st.HasTxt = true;
    h.st.TxtPath = h.path("full.txt");
    text::Save(h.c);
    h.dlg.answers = {MsgAnswer::Yes};
    EXPECT_EQ(text::AskSave(h.c, "*.txt"), text::AskResult::Cancel);
    EXPECT_EQ(h.dlg.errors.size(), 3);
    for (const QString &e : h.dlg.errors)
        EXPECT_TRUE(e.startsWith("无法保存文件 ") && e.contains(h.path("full.txt"))) << e.toStdString();
    EXPECT_TRUE(text::hasUnsavedChanges(h.c));

    const QFileInfo dev("/dev/full");
    EXPECT_FALSE(dev.isFile());
    EXPECT_EQ(dev.lastModified(), devTime);
    EXPECT_TRUE(QFileInfo(h.path("full.txt")).isSymLink());
}
