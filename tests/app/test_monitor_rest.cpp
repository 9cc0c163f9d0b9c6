/*
 * Checks two ways the program stops doing needless work. On a tick, the window's 20 ms timer stops
 * itself unless the player is playing, buffering or transitioning, and an engine event, a key, a
 * click on the bar, a text change or a resize starts it again. BlinkRest sets the application's
 * cursor flash time to 0 after a quiet spell, restores it on input, and restores it again when it
 * is destroyed while resting.
 */
#include "app/BlinkRest.h"
#include "app/Form1.h"
#include "app/PictureBox.h"
#include "support/FakeDialogs.h"
#include "support/FakePlayer.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// Paused, stopped or without media the window does no periodic work; anything that can change
// what it shows brings the 20 ms tick back, and playing keeps it running.
TEST(MonitorRest, RestsWhileNothingCanChangeAndWakesOnWhateverCan)
{
    QTemporaryDir dir;
    FakePlayer mp;
    FakeDialogs dlg;
    Form1 w(mp, dlg, dir.path());
    w.resize(700, 500);
    w.show();

    // A tick in any of these states stops the timer, since the position cannot change.
    for (int state : {PlayStateValue::Undefined, PlayStateValue::Stopped, PlayStateValue::Paused}) {
        mp.state = state;
        w.Timer1->start();
        w.tick();
        EXPECT_FALSE(w.Timer1->isActive()) << "state " << state;
    }
    // In these states the position can move, so the tick keeps the timer running.
    for (int state : {PlayStateValue::Playing, PlayStateValue::Buffering, PlayStateValue::Transitioning}) {
        mp.state = state;
        w.Timer1->start();
        w.tick();
        EXPECT_TRUE(w.Timer1->isActive()) << "state " << state;
    }

    mp.state = PlayStateValue::Paused;
    const std::pair<const char *, std::function<void()>> wakers[] = {
        {"engine event", [&] { mp.emitEvent(); }},
        {"key in the pane", [&] { QTest::keyClick(w.Rtb, Qt::Key_F2); }},
        {"click on the bar", [&] { QTest::mouseClick(w.p1, Qt::LeftButton, {}, QPoint(5, 3)); }},
        {"text changed", [&] { w.Rtb->setPlainText(QStringLiteral("new text")); }},
        {"resize", [&] { w.resize(w.width() + 20, w.height() + 10); QApplication::processEvents(); }},
    };
    // Each waker starts from rest: a tick while paused first stops the timer, then the waker alone
    // must restart it.
    for (const auto &[what, wake] : wakers) {
        w.tick();
        ASSERT_FALSE(w.Timer1->isActive()) << what;
        wake();
        EXPECT_TRUE(w.Timer1->isActive()) << what;
    }
}

TEST(BlinkRest, CursorStopsBlinkingWithoutInputAndBlinksAgainOnInput)
{
    const int flash = QApplication::cursorFlashTime();
    ASSERT_GT(flash, 0);
    {
        // No parent widget; the rest must come without any input.
        BlinkRest rest(nullptr, 30);
        QTRY_VERIFY_WITH_TIMEOUT(rest.resting(), 5000);
        EXPECT_EQ(QApplication::cursorFlashTime(), 0);
        // Input ends the rest at once and puts the flash time back.
        rest.input();
        EXPECT_FALSE(rest.resting());
        EXPECT_EQ(QApplication::cursorFlashTime(), flash);
        QTRY_VERIFY_WITH_TIMEOUT(rest.resting(), 5000);
    }
    // Gone while resting: the desktop's blinking is given back.
    EXPECT_EQ(QApplication::cursorFlashTime(), flash);
}
