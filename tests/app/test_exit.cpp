// The Exit command: which question it asks and whether the program ends.
#include "app/Form1.h"
#include "support/Harness.h"
#include "text/TextFiles.h"

#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

TEST(Exit, UnchangedTextAsksOnlyToConfirm)
{
    const struct { QString pane, saved; MsgAnswer answer; bool ends; } cases[] = {
        {QString(), QString(), MsgAnswer::Yes, true},
        {QString(), QString(), MsgAnswer::No, false},
        {QStringLiteral("abc\r\n"), QStringLiteral("abc\r\n"), MsgAnswer::Yes, true},
        {QStringLiteral("abc\r\n"), QStringLiteral("abc\r\n"), MsgAnswer::No, false},
    };
    for (const auto &c : cases) {
        Harness h;
        text::setPaneText(h.Rtb, c.pane);
        text::setPaneText(h.rtb2, c.saved);
        const QString before = text::paneText(h.Rtb);
        h.dlg.answers = {c.answer};
        EXPECT_EQ(Exit(h.c), c.ends);
        ASSERT_EQ(h.dlg.questions.size(), 1u);
        EXPECT_EQ(h.dlg.questions[0].text, QStringLiteral("确认退出？"));
        EXPECT_EQ(h.dlg.questions[0].buttons, MsgButtons::YesNo);
        // Nothing else happens: no dialog, no change.
        EXPECT_TRUE(h.dlg.fileAsks.empty());
        EXPECT_EQ(text::paneText(h.Rtb), before);
    }
}

TEST(Exit, ChangedTextIsOfferedForSavingAndCancelRunsOn)
{
    // Typed into an empty pane with no media open: the unsaved-changes prompt, never the plain
    // confirmation; Cancel keeps the program and the text.
    Harness h;
    h.Rtb.setPlainText(QStringLiteral("typed"));
    h.dlg.answers = {MsgAnswer::Cancel};
    EXPECT_FALSE(Exit(h.c));
    for (const auto &q : h.dlg.questions)
        EXPECT_NE(q.text, QStringLiteral("确认退出？"));
    EXPECT_EQ(h.Rtb.toPlainText(), QStringLiteral("typed"));
    EXPECT_FALSE(h.st.HasTxt);
}

TEST(Exit, EndingThroughItLeavesTheSettingsFileAsItWas)
{
    QTemporaryDir dir;
    FakePlayer mp;
    FakeDialogs dlg;
    const QString file = dir.path() + QStringLiteral("/Settings.set");
    const QByteArray old = " 9000\r\n 8000\r\nSans\r\n 11\r\n 0\r\n 300\r\n 450\r\n";
    writeAll(file, old);
    Form1 w(mp, dlg, dir.path());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.setOuterWidthTw(10000);
    w.setLeftTw(600);

    // No: the command ends, the window stays.
    dlg.answers = {MsgAnswer::No};
    w.findChild<QAction *>(QStringLiteral("mnuExit"))->trigger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.exiting);

    dlg.answers = {MsgAnswer::Yes};
    w.findChild<QAction *>(QStringLiteral("mnuExit"))->trigger();
    EXPECT_TRUE(w.exiting);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(readAll(file), old);
    ASSERT_EQ(dlg.questions.size(), 2u);
}
