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

// Everything a cancelled command must leave as it was.
struct Snapshot {
    QStringList playerCalls;
    std::optional<QString> url;
    float startPos, endPos;
    QString pane, saved;
    bool hasTxt;
    QString txtPath, caption;
    QStringList files;

    static Snapshot of(Harness &h)
    {
        return {h.mp.calls, h.mp.url, h.st.StartPos, h.st.EndPos, text(h.Rtb), text(h.rtb2), h.st.HasTxt,
                h.st.TxtPath, h.window.windowTitle(),
                QDir(h.dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name)};
    }
    void expectSame(Harness &h) const
    {
        const Snapshot now = of(h);
        EXPECT_EQ(now.playerCalls, playerCalls);
        EXPECT_EQ(now.url, url);
        EXPECT_EQ(now.startPos, startPos);
        EXPECT_EQ(now.endPos, endPos);
        EXPECT_EQ(now.pane, pane);
        EXPECT_EQ(now.saved, saved);
        EXPECT_EQ(now.hasTxt, hasTxt);
        EXPECT_EQ(now.txtPath, txtPath);
        EXPECT_EQ(now.caption, caption);
        EXPECT_EQ(now.files, files);
    }
};

// Ctrl+O's dialog cancelled changes nothing at all, whatever name the dialog held: none yet,
// the media opened through it, or a text's name a save dialog left there.
TEST_F(MediaTest, OpenAudioCancelledChangesNothing)
{
    struct Case { const char *what; bool media; bool textName; bool typed; };
    const Case cases[] = {
        {"no media, no name held", false, false, false},
        {"no media, typed text discarded", false, false, true},
        {"media opened through the dialog", true, false, false},
        {"media, typed text discarded", true, false, true},
        {"media, a text's name left by Save as", true, true, false},
        {"no media, a text's name left by Save as", false, true, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Harness g;
        ASSERT_TRUE(QDir::setCurrent(g.dir.path()));
        writeAll(g.path(".txt"), "hidden text of the working folder");
        writeAll(g.path("unit1.mp3"), "a");
        writeAll(g.path("unit1.txt"), "lesson");
        if (k.media) {
            g.dlg.files.push_back(g.path("unit1.mp3"));
            media::OpenAudio(g.c);
            g.st.StartPos = 2.0f;
            g.st.EndPos = 4.0f;
        }
        if (k.textName) {
            text::setPaneText(g.Rtb, QStringLiteral("mine"));
            g.dlg.files.push_back(g.path("mine.txt"));
            text::SaveAs(g.c);
            ASSERT_EQ(g.Cd.FileName, g.path("mine.txt"));
        }
        if (k.typed) {
            text::setPaneText(g.Rtb, QStringLiteral("typed"));
            g.dlg.answers.push_back(MsgAnswer::No);
        }
        const QString held = g.Cd.FileName;
        const Snapshot before = Snapshot::of(g);
        g.dlg.files.push_back(std::nullopt);
        media::OpenAudio(g.c);
        before.expectSame(g);
        EXPECT_EQ(g.Cd.FileName, held);
        ASSERT_FALSE(g.dlg.fileAsks.empty());
        const auto &ask = g.dlg.fileAsks.back();
        EXPECT_FALSE(ask.save);
        EXPECT_EQ(ask.filter, qtFileFilter(kMediaFilter));
        // The media's own name is proposed again; a text's name is not, only its folder.
        EXPECT_EQ(ask.fileName, k.textName ? g.dir.path() + "/" : held);
    }
}

// The prompt whenever the text differs from its saved copy, media or not, before each command
// that replaces the text; each answer. Cancel, and Yes with the save dialog cancelled, change
// nothing; No goes on and writes nothing; Yes saves, then goes on.
TEST_F(MediaTest, PromptBeforeTheTextIsReplaced)
{
    enum class Cmd { OpenAudio, Pick, LoadTxt };
    enum class Ans { Unchanged, Cancel, YesDialogCancelled, YesSaved, YesBound, No };
    struct CmdCase { const char *name; Cmd cmd; const char *loads; };
    const CmdCase cmds[] = {
        {"open audio", Cmd::OpenAudio, "lesson\r\n"},
        {"list pick", Cmd::Pick, "lesson\r\n"},
        {"load text", Cmd::LoadTxt, "other\r\n"},
    };
    struct AnsCase { const char *name; Ans ans; bool goesOn; const char *written; };
    const AnsCase answers[] = {
        {"text unchanged", Ans::Unchanged, true, nullptr},
        {"Cancel", Ans::Cancel, false, nullptr},
        {"Yes, save dialog cancelled", Ans::YesDialogCancelled, false, nullptr},
        {"Yes, a name chosen", Ans::YesSaved, true, "mine.txt"},
        {"Yes, bound file", Ans::YesBound, true, "bound.txt"},
        {"No", Ans::No, true, nullptr},
    };
    for (const CmdCase &cmd : cmds) {
        for (const bool withMedia : {false, true}) {
            for (const AnsCase &a : answers) {
                SCOPED_TRACE(std::string(cmd.name) + (withMedia ? ", media open, " : ", no media, ") + a.name);
                Harness g;
                writeAll(g.path("unit1.mp3"), "a");
                writeAll(g.path("unit1.txt"), "lesson");
                writeAll(g.path("other.txt"), "other");
                writeAll(g.path("bound.txt"), "bound\r\n");
                ASSERT_TRUE(g.File1.setPath(g.dir.path()));
                g.Combo1.addItems(g.File1.entries());
                g.Combo1.setCurrentIndex(g.Combo1.findText(QStringLiteral("unit1.mp3")));
                if (withMedia)
                    g.mp.url = QStringLiteral("file://") + g.path("old.mp3");
                if (a.ans == Ans::YesBound) {
                    QString why;
                    ASSERT_TRUE(text::bindTextFile(g.c, g.path("bound.txt"), why));
                }
                if (a.ans != Ans::Unchanged)
                    text::setPaneText(g.Rtb, QStringLiteral("dictation"));

                switch (a.ans) {
                case Ans::Cancel: g.dlg.answers.push_back(MsgAnswer::Cancel); break;
                case Ans::No: g.dlg.answers.push_back(MsgAnswer::No); break;
                case Ans::YesDialogCancelled:
                    g.dlg.answers.push_back(MsgAnswer::Yes);
                    g.dlg.files.push_back(std::nullopt);
                    break;
                case Ans::YesSaved:
                    g.dlg.answers.push_back(MsgAnswer::Yes);
                    g.dlg.files.push_back(g.path("mine.txt"));
                    break;
                case Ans::YesBound: g.dlg.answers.push_back(MsgAnswer::Yes); break;
                case Ans::Unchanged: break;
                }
                // The command's own dialog, when it gets that far.
                if (cmd.cmd == Cmd::OpenAudio)
                    g.dlg.files.push_back(g.path("unit1.mp3"));
                else if (cmd.cmd == Cmd::LoadTxt)
                    g.dlg.files.push_back(g.path("other.txt"));

                const Snapshot before = Snapshot::of(g);
                switch (cmd.cmd) {
                case Cmd::OpenAudio: media::OpenAudio(g.c); break;
                case Cmd::Pick: media::Pick(g.c); break;
                case Cmd::LoadTxt: text::LoadTxt(g.c); break;
                }

                if (a.ans == Ans::Unchanged) {
                    EXPECT_TRUE(g.dlg.questions.empty());
                } else {
                    ASSERT_EQ(g.dlg.questions.size(), 1u);
                    EXPECT_EQ(g.dlg.questions[0].text, QStringLiteral("是否保存更改？"));
                    EXPECT_EQ(g.dlg.questions[0].buttons, MsgButtons::YesNoCancel);
                }
                if (!a.goesOn) {
                    before.expectSame(g);
                    continue;
                }
                EXPECT_EQ(text(g.Rtb), QString::fromUtf8(cmd.loads));
                EXPECT_FALSE(text::hasUnsavedChanges(g.c));
                if (a.written)
                    EXPECT_EQ(readAll(g.path(a.written)), QByteArray("dictation\r\n"));
                QStringList files{"bound.txt", "other.txt", "unit1.mp3", "unit1.txt"};
                if (a.written)
                    files << a.written;
                files.removeDuplicates();
                files.sort();
                EXPECT_EQ(QDir(g.dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
                if (a.ans != Ans::YesBound)
                    EXPECT_EQ(readAll(g.path("bound.txt")), QByteArray("bound\r\n"));
            }
        }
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

    // Yes with no file bound: the save dialog offers the text filter of the list; cancelled,
    // it keeps the text, as Cancel does.
    h.dlg.answers.push_back(MsgAnswer::Yes);
    h.dlg.files.push_back(std::nullopt);
    media::Pick(h.c);
    ASSERT_EQ(h.dlg.fileAsks.size(), 1u);
    EXPECT_TRUE(h.dlg.fileAsks[0].save);
    EXPECT_EQ(h.dlg.fileAsks[0].filter, qtFileFilter(QStringLiteral("Txt文本|*.txt")));
    EXPECT_EQ(h.dlg.fileAsks[0].fileName, QStringLiteral("/m/old.txt"));   // no "file://" in it
    EXPECT_EQ(h.mp.url, QStringLiteral("file:///m/old.mp3"));
    EXPECT_EQ(text(h.Rtb), QStringLiteral("typed"));
}

// A companion whose ".txt" is in other letters (UNIT5.MP3 beside UNIT5.TXT) is found when the
// exact name does not exist, and a save goes back to that very file.
TEST_F(MediaTest, CompanionFoundWhateverTheCaseOfItsTxt)
{
    struct Case { const char *media; QStringList present; const char *bound; };
    const Case cases[] = {
        {"UNIT5.MP3", {"UNIT5.TXT"}, "UNIT5.TXT"},
        {"unit5.mp3", {"unit5.Txt"}, "unit5.Txt"},
        {"unit5.mp3", {"unit5.TXT", "unit5.txt"}, "unit5.txt"},   // the exact name first
        {"unit5.mp3", {"UNIT5.txt"}, nullptr},                     // only ".txt" may differ
        {"a[1].mp3", {"a[1].TXT"}, "a[1].TXT"},                    // no pattern in a name
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.media);
        Harness g;
        for (const QString &n : k.present)
            writeAll(g.path(n), n.toUtf8() + "\r\n");
        media::LoadAudio(g.c, g.path(QString::fromLatin1(k.media)));
        EXPECT_EQ(g.st.HasTxt, k.bound != nullptr);
        if (!k.bound) {
            EXPECT_EQ(text(g.Rtb), QString());
            continue;
        }
        EXPECT_EQ(g.st.TxtPath, g.path(QString::fromLatin1(k.bound)));
        EXPECT_EQ(text(g.Rtb), QString::fromLatin1(k.bound) + "\r\n");

        // Saved back to that file; no file of the exact name is made beside it.
        text::setPaneText(g.Rtb, QStringLiteral("edited"));
        text::Save(g.c);
        EXPECT_EQ(readAll(g.path(QString::fromLatin1(k.bound))), QByteArray("edited\r\n"));
        QStringList files = k.present;
        files.sort();
        EXPECT_EQ(QDir(g.dir.path()).entryList(QDir::Files, QDir::Name), files);
    }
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
