// LoadAudio, the open-audio command and the pick from the list, on a FakePlayer.
// The companion text goes through the text routines (Ls, bindTextFile) and the prompt through AskSave.
#include "media/Media.h"
#include "support/Harness.h"
#include "text/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kMediaFilter = QStringLiteral(
    "支持的媒体文件(*.wma;*.mp3;*.wav;*.au;*.rm;*.ram)|*.wma;*.mp3;*.wav;*.au;*.rm;*.ram");

QString text(const QPlainTextEdit &box) { return text::paneText(box); }

struct MediaTest : ::testing::Test {
    Harness h;
    QString oldCwd = QDir::currentPath();

    void SetUp() override { ASSERT_TRUE(h.dir.isValid()); }
    void TearDown() override { QDir::setCurrent(oldCwd); }

    void typeInPane(const QString &typed, const QString &saved)
    {
        text::setPaneText(h.Rtb, typed);
        text::setPaneText(h.rtb2, saved);
    }
};

TEST_F(MediaTest, LoadAudioWithCompanionTextBindsIt)
{
    writeAll(h.path("unit1.mp3"), "not really audio");
    writeAll(h.path("unit1.txt"), "line one\r\nline two");
    h.st.StartPos = 12.0f;
    h.st.EndPos = 15.5f;
    h.st.MediaLen = 60.0f;

    media::LoadAudio(h.c, h.path("unit1.mp3"));

    EXPECT_EQ(h.mp.calls, QStringList{QStringLiteral("url:file://") + h.path("unit1.mp3")});
    EXPECT_EQ(h.st.StartPos, 0.0f);
    EXPECT_EQ(h.st.EndPos, 0.0f);
    EXPECT_EQ(h.st.MediaLen, 60.0f);   // left to the monitor
    EXPECT_TRUE(h.st.HasTxt);
    EXPECT_EQ(h.st.TxtPath, h.path("unit1.txt"));
    EXPECT_EQ(text(h.Rtb), QStringLiteral("line one\r\nline two\r\n"));
    EXPECT_EQ(text(h.rtb2), text(h.Rtb));
    EXPECT_EQ(h.window.windowTitle(), QStringLiteral("Velmora - ") + h.path("unit1.mp3"));
    EXPECT_TRUE(h.dlg.questions.empty());
    EXPECT_TRUE(h.dlg.errors.isEmpty());
}

TEST_F(MediaTest, LoadAudioFindsTheCompanionOfANameWithSeveralDots)
{
    writeAll(h.path("a.b.txt"), "dots");
    media::LoadAudio(h.c, h.path("a.b.mp3"));
    EXPECT_TRUE(h.st.HasTxt);
    EXPECT_EQ(h.st.TxtPath, h.path("a.b.txt"));
    EXPECT_EQ(text(h.Rtb), QStringLiteral("dots\r\n"));
}

// Missing, a folder of that name, or there but unreadable: the pane and the saved copy are
// emptied (nothing of the old text stays under the new media), and the old binding is dropped
// while its path is kept.
TEST_F(MediaTest, LoadAudioWithoutUsableCompanionEmptiesBothBoxes)
{
    ASSERT_TRUE(QDir(h.dir.path()).mkdir(QStringLiteral("folder.txt")));
    // Readable by nobody, whoever runs the test: the kernel refuses reads of this file.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), h.path("unreadable.txt")));
    for (const char *media : {"missing.mp3", "folder.mp3", "unreadable.mp3"}) {
        SCOPED_TRACE(media);
        h.st.HasTxt = true;
        h.st.TxtPath = QStringLiteral("/old/unit0.txt");
        typeInPane(QStringLiteral("old text\r\n"), QStringLiteral("old text\r\n"));

        media::LoadAudio(h.c, h.path(QString::fromLatin1(media)));

        EXPECT_FALSE(h.st.HasTxt);
        EXPECT_EQ(h.st.TxtPath, QStringLiteral("/old/unit0.txt"));
        EXPECT_EQ(text(h.Rtb), QString());
        EXPECT_EQ(text(h.rtb2), QString());
        EXPECT_EQ(h.mp.url, QStringLiteral("file://") + h.path(QString::fromLatin1(media)));
        EXPECT_TRUE(h.dlg.errors.isEmpty());
    }
}

// An empty name keeps the player's source; the companion is ".txt" in the working folder.
TEST_F(MediaTest, LoadAudioWithEmptyNameKeepsTheSource)
{
    ASSERT_TRUE(QDir::setCurrent(h.dir.path()));
    h.mp.url = QStringLiteral("file:///m/old.mp3");
    h.st.EndPos = 9.0f;
    typeInPane(QStringLiteral("typed"), QString());

    media::LoadAudio(h.c, QString());
    EXPECT_TRUE(h.mp.calls.isEmpty());
    EXPECT_EQ(h.mp.url, QStringLiteral("file:///m/old.mp3"));
    EXPECT_EQ(h.st.EndPos, 0.0f);
    EXPECT_FALSE(h.st.HasTxt);
    EXPECT_EQ(text(h.Rtb), QString());
    EXPECT_EQ(h.window.windowTitle(), QStringLiteral("Velmora - "));

    writeAll(h.path(".txt"), "dot");
    media::LoadAudio(h.c, QString());
    EXPECT_TRUE(h.st.HasTxt);
    EXPECT_EQ(text(h.Rtb), QStringLiteral("dot\r\n"));
}

TEST_F(MediaTest, OpenAudioCancelledLoadsTheNameTheDialogHeld)
{
    ASSERT_TRUE(QDir::setCurrent(h.dir.path()));
    // Nothing chosen yet: an empty name, the filter set, the source untouched.
    h.dlg.files.push_back(std::nullopt);
    media::OpenAudio(h.c);
    ASSERT_EQ(h.dlg.fileAsks.size(), 1u);
    EXPECT_FALSE(h.dlg.fileAsks[0].save);
    EXPECT_EQ(h.dlg.fileAsks[0].filter, qtFileFilter(kMediaFilter));
    EXPECT_EQ(h.dlg.fileAsks[0].fileName, QString());
    EXPECT_EQ(h.Cd.Filter, kMediaFilter);
    EXPECT_TRUE(h.mp.calls.isEmpty());
    EXPECT_EQ(h.window.windowTitle(), QStringLiteral("Velmora - "));

    // A file chosen, then the dialog cancelled: that file is loaded again.
    writeAll(h.path("unit1.txt"), "text");
    h.dlg.files.push_back(h.path("unit1.mp3"));
    h.dlg.files.push_back(std::nullopt);
    media::OpenAudio(h.c);
    text::setPaneText(h.Rtb, QString());   // emptied by hand; the reload fills it again
    media::OpenAudio(h.c);
    EXPECT_EQ(h.dlg.fileAsks.back().fileName, h.path("unit1.mp3"));
    EXPECT_EQ(h.mp.calls, (QStringList{QStringLiteral("url:file://") + h.path("unit1.mp3"),
                                       QStringLiteral("url:file://") + h.path("unit1.mp3")}));
    EXPECT_EQ(text(h.Rtb), QStringLiteral("text\r\n"));
}

TEST_F(MediaTest, OpenAudioAsksOnlyWithMediaOpenAndTextChanged)
{
    struct Case { const char *name; QString url; QString typed, saved; int questions; };
    const Case cases[] = {
        {"no media, typed text", QString(), QStringLiteral("typed"), QString(), 0},
        {"media, text unchanged", QStringLiteral("file:///m/a.mp3"), QStringLiteral("same"), QStringLiteral("same"), 0},
        {"media, typed text", QStringLiteral("file:///m/a.mp3"), QStringLiteral("typed"), QString(), 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Harness g;
        g.mp.url = k.url;
        text::setPaneText(g.Rtb, k.typed);
        text::setPaneText(g.rtb2, k.saved);
        g.dlg.answers.push_back(MsgAnswer::No);
        g.dlg.files.push_back(g.path("b.mp3"));
        media::OpenAudio(g.c);
        EXPECT_EQ(static_cast<int>(g.dlg.questions.size()), k.questions);
        EXPECT_EQ(g.mp.url, QStringLiteral("file://") + g.path("b.mp3"));   // went on to open
    }
}

TEST_F(MediaTest, OpenAudioCancelInThePromptOpensNothing)
{
    h.mp.url = QStringLiteral("file:///m/a.mp3");
    typeInPane(QStringLiteral("typed"), QStringLiteral("saved"));
    h.dlg.answers.push_back(MsgAnswer::Cancel);
    h.dlg.files.push_back(h.path("b.mp3"));

    media::OpenAudio(h.c);
    EXPECT_EQ(h.dlg.questions.size(), 1u);
    EXPECT_TRUE(h.dlg.fileAsks.empty());
    EXPECT_TRUE(h.mp.calls.isEmpty());
    EXPECT_EQ(text(h.Rtb), QStringLiteral("typed"));
    EXPECT_EQ(h.window.windowTitle(), QString());
}

TEST_F(MediaTest, PickLoadsTheEntryFromTheListedFolder)
{
    writeAll(h.path("unit1.mp3"), "a");
    writeAll(h.path("unit1.txt"), "one");
    writeAll(h.path("unit2.mp3"), "b");
    h.dlg.folders.push_back(h.dir.path());
    media::OpenDir(h.c);
    ASSERT_EQ(h.Combo1.count(), 2);

    h.Combo1.setCurrentIndex(0);
    media::Pick(h.c);
    EXPECT_EQ(h.mp.url, QStringLiteral("file://") + h.path("unit1.mp3"));
    EXPECT_EQ(text(h.Rtb), QStringLiteral("one\r\n"));
    EXPECT_EQ(h.Combo1.currentIndex(), 0);
    EXPECT_EQ(h.Combo1.count(), 2);
}

// A folder path that already ends in a separator, as the root does, gives two in a row.
TEST_F(MediaTest, PickInTheRootFolderPassesTheDoubleSeparatorOn)
{
    ASSERT_TRUE(h.File1.setPath(QStringLiteral("/")));
    h.Combo1.addItem(QStringLiteral("x.mp3"));
    h.Combo1.setCurrentIndex(0);
    media::Pick(h.c);
    EXPECT_EQ(h.mp.url, QStringLiteral("file:////x.mp3"));
    EXPECT_EQ(h.window.windowTitle(), QStringLiteral("Velmora - //x.mp3"));
}

TEST_F(MediaTest, PickCancelledInThePromptLoadsNothing)
{
    writeAll(h.path("unit1.mp3"), "a");
    h.dlg.folders.push_back(h.dir.path());
    media::OpenDir(h.c);
    h.mp.url = QStringLiteral("file:///m/old.mp3");
    typeInPane(QStringLiteral("typed"), QString());
    h.dlg.answers.push_back(MsgAnswer::Cancel);

    h.Combo1.setCurrentIndex(0);
    media::Pick(h.c);
    ASSERT_EQ(h.dlg.questions.size(), 1u);
    EXPECT_EQ(h.dlg.questions[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(h.mp.url, QStringLiteral("file:///m/old.mp3"));
    EXPECT_EQ(text(h.Rtb), QStringLiteral("typed"));
    EXPECT_EQ(h.Combo1.currentText(), QStringLiteral("unit1.mp3"));

    // Yes with no file bound: the save dialog offers the text filter of the list.
    h.dlg.answers.push_back(MsgAnswer::Yes);
    h.dlg.files.push_back(std::nullopt);
    media::Pick(h.c);
    ASSERT_EQ(h.dlg.fileAsks.size(), 1u);
    EXPECT_TRUE(h.dlg.fileAsks[0].save);
    EXPECT_EQ(h.dlg.fileAsks[0].filter, qtFileFilter(QStringLiteral("Txt文本|*.txt")));
    EXPECT_EQ(h.dlg.fileAsks[0].fileName, QStringLiteral("/m/old.txt"));   // no "file://" in it
    EXPECT_EQ(h.mp.url, QStringLiteral("file://") + h.path("unit1.mp3"));
}

// The list raises a pick on each change of its entry, the arrow keys included.
TEST_F(MediaTest, ArrowKeysInTheClosedListPickEachEntry)
{
    for (const char *n : {"unit1.mp3", "unit2.mp3", "unit3.mp3"})
        writeAll(h.path(QString::fromLatin1(n)), "a");
    h.dlg.folders.push_back(h.dir.path());
    media::OpenDir(h.c);
    // Wired as the main window wires it.
    QObject::connect(&h.Combo1, &QComboBox::activated, &h.Combo1, [this] { media::Pick(h.c); });
    h.Combo1.setCurrentIndex(0);

    QTest::keyClick(&h.Combo1, Qt::Key_Down);
    EXPECT_EQ(h.mp.url, QStringLiteral("file://") + h.path("unit2.mp3"));
    QTest::keyClick(&h.Combo1, Qt::Key_Down);
    EXPECT_EQ(h.mp.url, QStringLiteral("file://") + h.path("unit3.mp3"));
    QTest::keyClick(&h.Combo1, Qt::Key_Up);
    EXPECT_EQ(h.mp.url, QStringLiteral("file://") + h.path("unit2.mp3"));
}

}  // namespace
