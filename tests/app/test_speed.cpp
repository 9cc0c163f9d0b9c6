// The playback speed in the window: the keys, whichever control has the focus, and the speed
// remembered in a file of our own.
#include "app/Form1.h"
#include "player/PlayerPanel.h"
#include "support/Harness.h"
#include "support/Wav.h"
#include "support/WindowHarness.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace {

QComboBox *speedBox(Form1 &w) { return w.MpPanel->findChild<QComboBox *>(QStringLiteral("speed")); }

void showActive(Form1 &w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

}  // namespace

// Each key acts from the text pane, types nothing and leaves the cursor where it was; the steps
// hold at both ends of the range.
TEST(SpeedKeys, ActFromTheTextPaneAndTypeNothing)
{
    FakeWindow t;
    showActive(t.w);
    const QString text = QStringLiteral("first line\nsecond");
    t.w.Rtb->setPlainText(text);
    t.w.Rtb->setFocus();
    QTextCursor cur = t.w.Rtb->textCursor();
    cur.setPosition(4);
    t.w.Rtb->setTextCursor(cur);
    QTRY_VERIFY_WITH_TIMEOUT(t.w.Rtb->hasFocus(), 2000);

    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const struct { const char *what; Qt::Key key; Qt::KeyboardModifiers mods; int times; double speed; } keys[] = {
        {"Ctrl+Minus", Qt::Key_Minus, ctrl, 1, 0.95},
        {"Ctrl+Minus down to the slow end", Qt::Key_Minus, ctrl, 8, 0.55},
        {"Ctrl+Minus at the slow end", Qt::Key_Minus, ctrl, 3, 0.50},
        {"Ctrl+0", Qt::Key_0, ctrl, 1, 1.00},
        {"Ctrl+Equal", Qt::Key_Equal, ctrl, 1, 1.05},
        {"Ctrl+Plus, where plus has a key of its own", Qt::Key_Plus, ctrl, 1, 1.10},
        {"Ctrl+Plus on the keypad", Qt::Key_Plus, ctrl | Qt::KeypadModifier, 1, 1.15},
        {"Ctrl+Equal up to the fast end and beyond", Qt::Key_Equal, ctrl, 9, 1.50},
        {"Ctrl+Minus on the keypad", Qt::Key_Minus, ctrl | Qt::KeypadModifier, 1, 1.45},
        {"Ctrl+0 again", Qt::Key_0, ctrl, 1, 1.00},
    };
    for (const auto &k : keys) {
        SCOPED_TRACE(k.what);
        for (int i = 0; i < k.times; ++i)
            QTest::keyClick(t.w.Rtb, k.key, k.mods);
        EXPECT_NEAR(t.mp.spd, k.speed, 1e-9);
        EXPECT_EQ(speedBox(t.w)->currentText(), QString::number(k.speed, 'f', 2) + QChar(0x00D7));
        EXPECT_EQ(t.w.Rtb->toPlainText(), text);
        EXPECT_EQ(t.w.Rtb->textCursor().position(), 4);
        EXPECT_TRUE(t.w.Rtb->hasFocus());
        EXPECT_FALSE(t.w.st.HasTxt);
    }
    // The keys are window shortcuts, shown in our own menu.
    for (const char *name : {"speedSlower", "speedFaster", "speedNormal"}) {
        auto *a = t.w.findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_TRUE(a) << name;
        EXPECT_EQ(a->shortcutContext(), Qt::WindowShortcut);
        EXPECT_TRUE(a->associatedObjects().contains(&t.w));
    }
}

// The speed is taken from our file at start and written at every change; what is not a speed
// of ours gives the media's own speed, and the next change writes the file afresh.
TEST(SpeedMemory, RemembersTheChoiceAndIgnoresAnythingElse)
{
    const struct { const char *what; QByteArray stored; bool present; int shown; } cases[] = {
        {"no file", {}, false, 100},
        {"a speed", "0.70\n", true, 70},
        {"the slow end", "0.5", true, 50},
        {"the fast end, blanks around", " 1.50 \n", true, 150},
        {"off the steps", "0.83\r\n", true, 85},
        {"not a number", "slow\n", true, 100},
        {"too slow", "0.25\n", true, 100},
        {"too fast", "3\n", true, 100},
        {"not-a-number", "nan\n", true, 100},
        {"huge", "1e308\n", true, 100},
        {"endless digits", QByteArray(5000, '9'), true, 100},
        {"empty", "", true, 100},
        {"binary", QByteArray("\x00\xff\x01", 3), true, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FakeWindow t;
        const QString file = t.dir.filePath(QStringLiteral("config/playback-speed"));
        if (c.present) {
            ASSERT_TRUE(QDir().mkpath(t.dir.filePath(QStringLiteral("config"))));
            writeAll(file, c.stored);
        }
        t.w.rememberSpeedIn(file);
        EXPECT_EQ(t.w.MpPanel->speed(), c.shown);
        EXPECT_NEAR(t.mp.spd, c.shown / 100.0, 1e-9);
        EXPECT_EQ(speedBox(t.w)->currentText(), QString::number(c.shown / 100.0, 'f', 2) + QChar(0x00D7));
        // Reading never writes.
        EXPECT_EQ(QFile::exists(file), c.present);
        if (c.present)
            EXPECT_EQ(readAll(file), c.stored);

        // A step that changes the speed; at the fast end, down.
        const bool up = c.shown < 150;
        t.w.findChild<QAction *>(QString::fromLatin1(up ? "speedFaster" : "speedSlower"))->trigger();
        const int now = c.shown + (up ? 5 : -5);
        EXPECT_EQ(readAll(file), QByteArray::number(now / 100.0, 'f', 2) + '\n');

        // The next start takes it.
        FakeWindow next;
        next.w.rememberSpeedIn(file);
        EXPECT_EQ(next.w.MpPanel->speed(), now);
        EXPECT_NEAR(next.mp.spd, now / 100.0, 1e-9);
    }
}

// A speed set before a file opens holds for it: opening another file leaves it alone.
TEST(SpeedMemory, StaysWhenAnotherFileOpens)
{
    FakeWindow t;
    t.w.findChild<QAction *>(QStringLiteral("speedSlower"))->trigger();
    t.w.findChild<QAction *>(QStringLiteral("speedSlower"))->trigger();
    ASSERT_NEAR(t.mp.spd, 0.90, 1e-9);
    const QString media = t.dir.filePath(QStringLiteral("b.wav"));
    ASSERT_TRUE(writeSineWav(media, 0.5));
    t.dlg.files.push_back(media);
    t.w.findChild<QAction *>(QStringLiteral("mnuOpenAudio"))->trigger();
    EXPECT_TRUE(t.mp.calls.join(' ').contains(QStringLiteral("url:"))) << t.mp.calls.join(' ').toStdString();
    EXPECT_NEAR(t.mp.spd, 0.90, 1e-9);
    EXPECT_EQ(t.w.MpPanel->speed(), 90);
}
