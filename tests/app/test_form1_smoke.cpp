#include "app/Form1.h"
#include "support/FakeDialogs.h"
#include "support/FakePlayer.h"

#include <QAction>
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
    EXPECT_EQ(text::paneText(*w.Rtb), QStringLiteral("ab\r\nc"));
}
