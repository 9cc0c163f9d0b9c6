// The Exit command: which question it asks and whether the program ends.
#include "app/Form1.h"
#include "support/Harness.h"
#include "support/WindowHarness.h"
#include "text/Recovery.h"
#include "text/TextFiles.h"

#include <QAction>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// Each case keeps the pane and the saved copy identical, so Exit asks only for confirmation: Yes
// ends the program and No keeps it running.
TEST(Exit, UnchangedTextAsksOnlyToConfirm)
{
    const struct { QString pane, saved; MsgAnswer answer; bool ends; } cases[] = {
        {QString(), QString(), MsgAnswer::Yes, true},
        {QString(), QString(), MsgAnswer::No, false},
        {QStringLiteral("abc\r\n"), QStringLiteral("abc\r\n"), MsgAnswer::Yes, true},
        {QStringLiteral("abc\r\n"), QStringLiteral("abc\r\n"), MsgAnswer::No, false},
    };
    for (const auto &c : cases) {
        // A fresh harness for each case, so scripted answers and recorded questions never carry
        // over from the case before.
        Harness h;
        text::setPaneText(h.Rtb, c.pane);
        // The saved field fills rtb2, and every case sets it equal to the pane, so there is
        // nothing unsaved to offer.
        text::setPaneText(h.rtb2, c.saved);
        const QString before = text::paneText(h.Rtb);
        // One scripted answer; the assertion below shows that Exit asked exactly one question with
        // it.
        h.dlg.answers = {c.answer};
        EXPECT_EQ(Exit(h.c), c.ends);
        ASSERT_EQ(h.dlg.questions.size(), 1u);
        EXPECT_EQ(h.dlg.questions[0].text, QStringLiteral("确认退出？"));
        EXPECT_EQ(h.dlg.questions[0].buttons, MsgButtons::YesNo);
        // Nothing else happens: no dialog, no change.
        EXPECT_TRUE(h.dlg.fileAsks.empty());
        // Comparing the pane with its text from before Exit shows that neither answer touched it.
        EXPECT_EQ(text::paneText(h.Rtb), before);
    }
}

TEST(Exit, ChangedTextIsOfferedForSavingFirst)
{
    // Typed into an empty pane with no media open: the unsaved-changes prompt, never the plain
    // confirmation. The program ends only once the text is saved or given up.
    enum class Dialog { None, Cancelled, Named };
    // Cancel asks nothing more and keeps running. Yes opens a file dialog: when that is cancelled
    // the program stays unsaved and running, and when it gets a name the text is saved and the
    // program ends. No ends the program without saving.
    const struct { const char *name; MsgAnswer answer; Dialog dialog; bool ends, saved; } cases[] = {
        {"Cancel", MsgAnswer::Cancel, Dialog::None, false, false},
        {"Yes, save dialog cancelled", MsgAnswer::Yes, Dialog::Cancelled, false, false},
        {"Yes and a name", MsgAnswer::Yes, Dialog::Named, true, true},
        {"No", MsgAnswer::No, Dialog::None, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.Rtb.setPlainText(QStringLiteral("typed"));
        h.dlg.answers = {c.answer};
        // A scripted nullopt stands for a file dialog the user cancels.
        if (c.dialog == Dialog::Cancelled)
            h.dlg.files = {std::nullopt};
        if (c.dialog == Dialog::Named)
            h.dlg.files = {h.path(QStringLiteral("notes.txt"))};
        EXPECT_EQ(Exit(h.c), c.ends);
        ASSERT_EQ(h.dlg.questions.size(), 1u);
        EXPECT_EQ(h.dlg.questions[0].text, QStringLiteral("是否保存更改？"));
        EXPECT_EQ(h.dlg.questions[0].buttons, MsgButtons::YesNoCancel);
        // Only Yes reaches the file dialog, so only the two Yes cases count one file question.
        EXPECT_EQ(h.dlg.fileAsks.size(), c.dialog == Dialog::None ? 0u : 1u);
        // An answer left in the script means Exit asked fewer questions than this case expects.
        EXPECT_TRUE(h.dlg.answers.empty() && h.dlg.files.empty()) << "a scripted answer went unasked";
        EXPECT_EQ(h.Rtb.toPlainText(), QStringLiteral("typed"));
        EXPECT_EQ(h.st.HasTxt, c.saved);
        if (c.saved) {
            // Saved under the name given, in the harness's folder, and the text then reads as
            // having no unsaved changes.
            EXPECT_EQ(QFileInfo(h.st.TxtPath).absolutePath(), QFileInfo(h.path({})).absolutePath());
            EXPECT_TRUE(readAll(h.st.TxtPath).contains("typed"));
            EXPECT_FALSE(text::hasUnsavedChanges(h.c));
        }
    }
}

TEST(Exit, EndingThroughItLeavesTheSettingsFileAsItWas)
{
    QTemporaryDir dir;
    FakePlayer mp;
    FakeDialogs dlg;
    const QString file = dir.path() + QStringLiteral("/Settings.set");
    // A complete settings file of seven CR LF lines; width and left are then changed, so any write
    // at exit would change these bytes.
    const QByteArray old = " 9000\r\n 8000\r\nSans\r\n 11\r\n 0\r\n 300\r\n 450\r\n";
    writeAll(file, old);
    Form1 w(mp, dlg, dir.path());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.setOuterWidthTw(10000);
    w.setLeftTw(600);

    // No: the command ends, the window stays.
    dlg.answers = {MsgAnswer::No};
    // With No the command returns: exiting stays false and the window is still shown.
    w.findChild<QAction *>(QStringLiteral("mnuExit"))->trigger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.exiting);

    // With Yes the window closes with exiting set, yet the settings file keeps the old bytes.
    dlg.answers = {MsgAnswer::Yes};
    w.findChild<QAction *>(QStringLiteral("mnuExit"))->trigger();
    EXPECT_TRUE(w.exiting);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(readAll(file), old);
    // Two triggers, and one question for each.
    ASSERT_EQ(dlg.questions.size(), 2u);
}

// Text given up (No) or saved (Yes) in Exit's prompt leaves no recovery copy: the next start
// offers nothing. Cancel keeps the copy, as the program runs on.
TEST(Exit, TextGivenUpOrSavedLeavesNoCopyToOffer)
{
    // Only Cancel leaves the recovery copy, because only then does the program keep running.
    const struct { const char *name; MsgAnswer answer; bool copyStays; } cases[] = {
        {"No", MsgAnswer::No, false},
        {"Yes", MsgAnswer::Yes, false},
        {"Cancel", MsgAnswer::Cancel, true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        QTemporaryDir state;
        // Both the first window and the next start use this folder, so the second keeper sees
        // whatever the first one left.
        const QString folder = state.path() + QStringLiteral("/velmora");
        {
            // The inner scope destroys the first window and its keeper before the next start is
            // made.
            FakeWindow fw;
            text::Recovery keeper(fw.w.ctx(), folder);
            fw.w.recovery = &keeper;
            fw.w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&fw.w));
            keeper.start();
            fw.w.Rtb->setPlainText(QStringLiteral("typed while listening"));
            // A flush writes the copy at once, so the test need not wait for the keeper on its
            // own.
            ASSERT_TRUE(keeper.flush());
            ASSERT_TRUE(QFileInfo::exists(keeper.copyPath()));

            fw.dlg.answers = {k.answer};
            // A name for the save dialog that Yes opens; with No or Cancel it is never asked for.
            fw.dlg.files = {fw.dir.filePath(QStringLiteral("mine.txt"))};
            fw.w.findChild<QAction *>(QStringLiteral("mnuExit"))->trigger();
            EXPECT_EQ(fw.w.exiting, !k.copyStays);
            EXPECT_EQ(QFileInfo::exists(keeper.copyPath()), k.copyStays);
        }
        // The next start, once this program is gone.
        FakeWindow next;
        text::Recovery nextKeeper(next.w.ctx(), folder);
        nextKeeper.start();
        // The next start asks one question only if a copy survived.
        EXPECT_EQ(next.dlg.questions.size(), k.copyStays ? 1u : 0u);
    }
}
