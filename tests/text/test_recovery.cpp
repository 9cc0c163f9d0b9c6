// The recovery copy: written while the text is unsaved, removed once it is saved again, offered
// at the next start; copies that cannot be read are set aside, and two programs keep apart.
#include "media/Media.h"
#include "support/Harness.h"
#include "text/Recovery.h"
#include "text/TextFiles.h"
#include "TextTestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using text::Recovery;
using text::RecoveryCopy;

namespace {

const QString kOffer = QStringLiteral("上次未保存的听写文本已找到，是否恢复？");

// The window's pieces and a state folder of their own.
struct RecoveryTest : ::testing::Test {
    Harness h;
    QTemporaryDir state;

    QString folder() const { return state.path() + QStringLiteral("/velmora"); }
    QStringList entries() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // The copies in the folder, of any program.
    QStringList copies() const { return QDir(folder()).entryList({"*.txt"}, QDir::Files, QDir::Name); }
    std::optional<RecoveryCopy> read(const QString &path) const
    {
        QString why;
        return text::parseCopy(readAll(path), why);
    }
    // A copy a program that is gone left behind.
    QString leaveBehind(const QString &id, const RecoveryCopy &copy) const
    {
        QDir().mkpath(folder());
        const QString path = folder() + "/" + id + ".txt";
        writeAll(path, text::composeCopy(copy));
        return path;
    }
};

ino_t inode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

TEST(RecoveryCopyFormat, ComposedCopiesParseBackAndOthersDoNot)
{
    const RecoveryCopy copies[] = {
        {QString(), QString()},
        {"听写\r\n第二行\nlone LF\r\n", "/dict/lesson 1.txt"},
        {QString("a") + QChar(0) + "b", "/odd/na\nme%.txt"},
        {"café ünd 😀 𝄞\r\n", "/ü/😀.txt"},   // two-, three- and four-byte characters
    };
    for (const RecoveryCopy &c : copies) {
        QString why;
        const auto back = text::parseCopy(text::composeCopy(c), why);
        ASSERT_TRUE(back) << visible(c.text);
        EXPECT_EQ(back->text, c.text);
        EXPECT_EQ(back->boundPath, c.boundPath);
    }
    const QByteArray good = text::composeCopy({"text", "/a.txt"});
    struct Case { const char *what; QByteArray bytes; };
    const Case bad[] = {
        {"empty", QByteArray()},
        {"some other file", "just a note\r\n"},
        {"cut short", good.chopped(1)},
        {"grown", good + "x"},
        {"not UTF-8", text::composeCopy({"x", ""}).chopped(1) + "\xff"},
    };
    for (const Case &k : bad) {
        QString why;
        EXPECT_FALSE(text::parseCopy(k.bytes, why)) << k.what;
        EXPECT_FALSE(why.isEmpty()) << k.what;
    }
}

TEST(RecoveryFolder, FollowsXdgStateHome)
{
    const QByteArray old = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/somewhere/state");
    EXPECT_EQ(text::recoveryFolder(), "/somewhere/state/velmora");
    qputenv("XDG_STATE_HOME", "relative/state");   // not absolute: ignored
    EXPECT_EQ(text::recoveryFolder(), QDir::homePath() + "/.local/state/velmora");
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(text::recoveryFolder(), QDir::homePath() + "/.local/state/velmora");
    if (!old.isNull())
        qputenv("XDG_STATE_HOME", old);
}

// Typing starts the timer; the copy follows without a call, holding the text and the bound file.
TEST_F(RecoveryTest, WrittenAfterAChange)
{
    Recovery keeper(h.c, folder());
    keeper.start();
    EXPECT_TRUE(copies().isEmpty());   // nothing unsaved, nothing written
    h.st.HasTxt = true;
    h.st.TxtPath = h.path("lesson.txt");
    h.Rtb.insertPlainText("typed\nline");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(keeper.copyPath()); }, 10000));
    const auto copy = read(keeper.copyPath());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->text, "typed\r\nline");
    EXPECT_EQ(copy->boundPath, h.path("lesson.txt"));
    EXPECT_TRUE(h.dlg.notices.isEmpty());

    // Every kind of character and both kinds of line break come back as the pane holds them.
    const QString mixed = "听写 café 😀\r\nlone LF\nend\r\n";
    text::setPaneText(h.Rtb, mixed);
    ASSERT_TRUE(keeper.flush());
    EXPECT_EQ(read(keeper.copyPath())->text, mixed);

    // Brought up to date again only after a further change: an unchanged text is not rewritten.
    const ino_t first = inode(keeper.copyPath());
    ASSERT_TRUE(keeper.flush());
    EXPECT_EQ(inode(keeper.copyPath()), first);
    h.Rtb.moveCursor(QTextCursor::End);
    h.Rtb.insertPlainText("!");
    ASSERT_TRUE(keeper.flush());
    EXPECT_NE(inode(keeper.copyPath()), first);
    EXPECT_EQ(read(keeper.copyPath())->text, mixed + "!");
}

// Once the pane equals its saved copy again, whichever way, the copy goes.
TEST_F(RecoveryTest, RemovedWhenThePaneEqualsItsSavedCopy)
{
    struct Case { const char *what; std::function<void(Harness &)> act; };
    const Case cases[] = {
        {"saved", [](Harness &g) {
             g.dlg.files = {g.path("mine.txt")};
             text::SaveAs(g.c);
         }},
        {"another text loaded", [](Harness &g) {
             writeAll(g.path("other.txt"), "other\r\n");
             g.dlg.answers = {MsgAnswer::No};
             g.dlg.files = {g.path("other.txt")};
             text::LoadTxt(g.c);
         }},
        {"discarded in the prompt before media", [](Harness &g) {
             g.dlg.answers = {MsgAnswer::No};
             g.dlg.files = {g.path("unit1.mp3")};
             media::OpenAudio(g.c);
         }},
        {"edited back", [](Harness &g) { text::setPaneText(g.Rtb, QString()); }},
    };
    for (const Case &k : cases) {
        Harness g;
        Recovery keeper(g.c, folder());
        keeper.start();
        g.Rtb.insertPlainText("dictation");
        ASSERT_TRUE(keeper.flush()) << k.what;
        ASSERT_TRUE(QFileInfo::exists(keeper.copyPath())) << k.what;
        k.act(g);
        ASSERT_FALSE(text::hasUnsavedChanges(g.c)) << k.what;
        ASSERT_TRUE(keeper.flush()) << k.what;
        EXPECT_FALSE(QFileInfo::exists(keeper.copyPath())) << k.what;
    }
}

// A program that ends normally with the text unsaved (the window's close box) keeps its copy;
// one that ends with nothing unsaved, or gave its text up, leaves nothing behind.
TEST_F(RecoveryTest, WhatAnEndingLeavesBehind)
{
    {
        Recovery keeper(h.c, folder());
        keeper.start();
        h.Rtb.insertPlainText("unsaved");   // no flush: the ending itself writes it
    }
    ASSERT_EQ(copies().size(), 1);
    EXPECT_EQ(read(folder() + "/" + copies()[0])->text, "unsaved");
    EXPECT_EQ(entries(), copies());   // no lock file stays beside it
    QDir(folder()).removeRecursively();

    {
        Recovery keeper(h.c, folder());
        keeper.start();
        ASSERT_TRUE(keeper.flush());
        keeper.retire();   // Exit after the prompt
        EXPECT_TRUE(copies().isEmpty());
        h.Rtb.insertPlainText(" more");
        EXPECT_FALSE(keeper.flush());
    }
    EXPECT_EQ(entries(), QStringList{});

    text::setPaneText(h.rtb2, text::paneText(h.Rtb));
    {
        Recovery keeper(h.c, folder());
        keeper.start();
    }
    EXPECT_EQ(entries(), QStringList{});
}

// At start each copy left behind is asked about; Yes restores it as unsaved text, bound to its
// file when that can still be read; No deletes it.
TEST_F(RecoveryTest, OfferedAndRestoredOrDeclined)
{
    writeAll(h.path("lesson.txt"), "saved lesson\r\n");
    struct Case { const char *what; MsgAnswer answer; QString bound; bool bindable; };
    const Case cases[] = {
        {"Yes, bound file there", MsgAnswer::Yes, h.path("lesson.txt"), true},
        {"Yes, bound file gone", MsgAnswer::Yes, h.path("gone.txt"), false},
        {"Yes, never bound", MsgAnswer::Yes, QString(), false},
        {"No", MsgAnswer::No, h.path("lesson.txt"), false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        QDir(folder()).removeRecursively();
        Harness g;
        const QString left = leaveBehind("copy-1-2-3", {"my dictation\r\n第二行", k.bound});
        g.dlg.answers = {k.answer};
        Recovery keeper(g.c, folder());
        keeper.start();

        ASSERT_EQ(g.dlg.questions.size(), 1u);
        EXPECT_EQ(g.dlg.questions[0].text, kOffer);
        EXPECT_EQ(g.dlg.questions[0].buttons, MsgButtons::YesNo);
        EXPECT_FALSE(QFileInfo::exists(left));
        if (k.answer == MsgAnswer::No) {
            EXPECT_EQ(text::paneText(g.Rtb), QString());
            EXPECT_TRUE(copies().isEmpty());
            continue;
        }
        EXPECT_EQ(text::paneText(g.Rtb), "my dictation\r\n第二行");
        EXPECT_TRUE(text::hasUnsavedChanges(g.c));
        EXPECT_EQ(g.st.HasTxt, k.bindable);
        EXPECT_EQ(text::paneText(g.rtb2), k.bindable ? "saved lesson\r\n" : "");
        if (k.bindable)
            EXPECT_EQ(g.st.TxtPath, h.path("lesson.txt"));
        // The text now lives in this program's own copy.
        EXPECT_EQ(copies(), QStringList{QFileInfo(keeper.copyPath()).fileName()});
        EXPECT_EQ(read(keeper.copyPath())->text, "my dictation\r\n第二行");
        // Saving it back to its file ends it.
        if (k.bindable) {
            text::Save(g.c);
            EXPECT_EQ(readAll(h.path("lesson.txt")), QByteArray("my dictation\r\n第二行\r\n"));
            ASSERT_TRUE(keeper.flush());
            EXPECT_TRUE(copies().isEmpty());
        }
    }
}

// Copies are offered one by one; after one is restored, the others wait for the next start.
TEST_F(RecoveryTest, SeveralCopiesOfferedOneByOne)
{
    leaveBehind("copy-1-1-0", {"first", ""});
    leaveBehind("copy-2-1-0", {"second", ""});
    leaveBehind("copy-3-1-0", {"third", ""});
    {
        Harness g;
        g.dlg.answers = {MsgAnswer::No, MsgAnswer::Yes};
        Recovery keeper(g.c, folder());
        keeper.start();
        EXPECT_EQ(g.dlg.questions.size(), 2u);
        EXPECT_EQ(text::paneText(g.Rtb), "second");
        QStringList want{"copy-3-1-0.txt", QFileInfo(keeper.copyPath()).fileName()};
        want.sort();
        EXPECT_EQ(copies(), want);
        text::setPaneText(g.rtb2, "second");   // saved; this program leaves nothing behind
    }
    Harness g;
    g.dlg.answers = {MsgAnswer::Yes};
    Recovery keeper(g.c, folder());
    keeper.start();
    EXPECT_EQ(g.dlg.questions.size(), 1u);
    EXPECT_EQ(text::paneText(g.Rtb), "third");
}

// A copy that cannot be read, is not one, or is far too large is renamed out of the way, not
// deleted and not offered; the next copy is offered as usual.
TEST_F(RecoveryTest, UnreadableCopiesAreSetAside)
{
    QDir().mkpath(folder());
    writeAll(folder() + "/copy-1-1-0.txt", "not a copy at all\r\n");
    writeAll(folder() + "/copy-2-1-0.txt", text::composeCopy({"cut", ""}).chopped(1));
    writeAll(folder() + "/copy-3-1-0.txt", text::composeCopy({"x", ""}).chopped(1) + "\xff");
    {
        QFile big(folder() + "/copy-4-1-0.txt");
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(qint64(300) * 1024 * 1024));   // sparse: takes no disk space
    }
    leaveBehind("copy-5-1-0", {"readable", ""});
    h.dlg.answers = {MsgAnswer::Yes};
    Recovery keeper(h.c, folder());
    keeper.start();

    ASSERT_EQ(h.dlg.questions.size(), 1u);
    EXPECT_EQ(text::paneText(h.Rtb), "readable");
    for (const char *id : {"copy-1-1-0", "copy-2-1-0", "copy-3-1-0", "copy-4-1-0"}) {
        EXPECT_FALSE(QFileInfo::exists(folder() + "/" + id + ".txt")) << id;
        EXPECT_TRUE(QFileInfo::exists(folder() + "/" + id + ".unreadable")) << id;
    }
    EXPECT_EQ(readAll(folder() + "/copy-1-1-0.unreadable"), QByteArray("not a copy at all\r\n"));
    EXPECT_EQ(copies(), QStringList{QFileInfo(keeper.copyPath()).fileName()});
}

// Two programs at once: each keeps its own copy, neither offers the other's while it runs,
// and a start after one of them is gone offers what it left.
TEST_F(RecoveryTest, TwoProgramsKeepApart)
{
    Harness b, c;
    auto first = std::make_unique<Recovery>(h.c, folder());
    first->start();
    h.Rtb.insertPlainText("first program's text");
    ASSERT_TRUE(first->flush());

    Recovery second(b.c, folder());
    second.start();
    EXPECT_TRUE(b.dlg.questions.empty());
    b.Rtb.insertPlainText("second program's text");
    ASSERT_TRUE(second.flush());
    EXPECT_NE(first->copyPath(), second.copyPath());
    EXPECT_EQ(copies().size(), 2);
    EXPECT_EQ(read(first->copyPath())->text, "first program's text");
    EXPECT_EQ(read(second.copyPath())->text, "second program's text");

    first.reset();   // ends with its text unsaved
    c.dlg.answers = {MsgAnswer::Yes};
    Recovery third(c.c, folder());
    third.start();
    ASSERT_EQ(c.dlg.questions.size(), 1u);   // the running second program's copy is not offered
    EXPECT_EQ(text::paneText(c.Rtb), "first program's text");
    EXPECT_EQ(read(second.copyPath())->text, "second program's text");
}

// A state folder that cannot be made: told once, in passing; the program runs on.
TEST_F(RecoveryTest, UnusableFolderIsToldOnce)
{
    writeAll(state.path() + "/velmora", "a file where the folder should be");
    Recovery keeper(h.c, folder() + "/sub");
    keeper.start();
    ASSERT_EQ(h.dlg.notices.size(), 1);
    EXPECT_TRUE(h.dlg.notices[0].contains("恢复副本")) << h.dlg.notices[0].toStdString();
    EXPECT_TRUE(h.dlg.errors.isEmpty());
    EXPECT_TRUE(h.dlg.questions.empty());
    h.Rtb.insertPlainText("typed");
    EXPECT_FALSE(keeper.flush());
    QTest::qWait(0);
    EXPECT_EQ(h.dlg.notices.size(), 1);
}

// A full disk while the copy is written: the copy written before stays whole, the learner is
// told once, and the next change tries again.
TEST_F(RecoveryTest, FullDiskKeepsTheOldCopyWhole)
{
    text::setPaneText(h.Rtb, "short");
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        int code = 0;
        {
            Recovery keeper(h.c, folder());
            keeper.start();
            if (!keeper.flush()) code |= 1;
            const QByteArray old = readAll(keeper.copyPath());
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit lim{1024, 1024};
            setrlimit(RLIMIT_FSIZE, &lim);
            text::setPaneText(h.Rtb, QString(4000, QChar('n')));
            if (keeper.flush()) code |= 2;
            if (readAll(keeper.copyPath()) != old) code |= 4;
            QTest::qWait(0);
            text::setPaneText(h.Rtb, QString(5000, QChar('m')));
            keeper.flush();
            QTest::qWait(0);
            if (h.dlg.notices.size() != 1) code |= 8;
            keeper.retire();
        }
        _exit(code);
    }
    const std::optional<int> ended = waitChild(pid);
    ASSERT_TRUE(ended.has_value()) << "the child did not end within its deadline";
    const int status = *ended;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: first copy failed, 2: failure not reported, 4: old copy not whole, "
                                         "8: not told exactly once";
}

}  // namespace
