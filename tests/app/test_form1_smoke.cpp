/*
 * Builds the main window against a fake player and fake dialogs in a temporary folder. It checks
 * the title, the named child widgets and the player's play count after construction. It also
 * checks that Shift+Enter breaks a line the way Enter does, and that Save As reports the saved
 * path in the hint label until the earlier hint comes back.
 */
#include "app/Form1.h"
#include "support/FakeDialogs.h"
#include "support/FakePlayer.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include "text/TextFiles.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Form1, OpensTitledVelmoraWithItsControls)
{
    QTemporaryDir dir;
    FakePlayer mp;
    FakeDialogs dlg;
    Form1 w(mp, dlg, dir.path());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora"));
    for (const char *name : {"Rtb", "rtb2", "Combo1", "Label1", "Label2", "Image1", "Image2", "pP", "p1", "MpPanel", "lblSE"})
        EXPECT_NE(w.findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(mp.playCount, 9999);
}

TEST(Form1, ShiftEnterInThePaneBreaksTheLineLikeEnter)
{
    QTemporaryDir dir;
    FakePlayer mp;
    FakeDialogs dlg;
    Form1 w(mp, dlg, dir.path());
    QTest::keyClicks(w.Rtb, QStringLiteral("ab"));
    QTest::keyClick(w.Rtb, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(w.Rtb, QStringLiteral("c"));
    // Shift+Return adds the same CR LF break as Return; paneText gives the lines joined by "\r\n".
    EXPECT_EQ(text::paneText(*w.Rtb), QStringLiteral("ab\r\nc"));
}

// A save says where it went, in the window itself (no box to close), then the hint comes back.
TEST(Form1, ASaveSaysWhereItWentInTheHintLine)
{
    QTemporaryDir dir;
    FakePlayer mp;
    FakeDialogs dlg;
    Form1 w(mp, dlg, dir.path());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *hint = w.findChild<QLabel *>(QStringLiteral("Label2"));
    ASSERT_NE(hint, nullptr);
    const QString before = hint->text();
    w.Rtb->setPlainText(QStringLiteral("my dictation"));
    const QString file = dir.filePath(QStringLiteral("d.txt"));
    dlg.files = {file};
    auto *saveAs = w.findChild<QAction *>(QStringLiteral("mnuSaveAs"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return saveAs->isEnabled(); }, 10000));   // the pane holds text
    saveAs->trigger();
    EXPECT_EQ(hint->text(), QStringLiteral("已保存到 ") + file);
    EXPECT_TRUE(dlg.notices.isEmpty() && dlg.errors.isEmpty());
    // The hint returns to its earlier text by itself, within 15 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hint->text() == before; }, 15000));
}
