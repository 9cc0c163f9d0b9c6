// The whole window on the real player: a 20 s recording opened, a region of about 2 s set with
// F2 and F3 while it plays, and the window's own timer looping it, with the status line and the
// marker following.
#include "app/Form1.h"
#include "app/PictureBox.h"
#include "media/Media.h"
#include "player/MpvPlayer.h"
#include "support/AudioFixtures.h"
#include "support/FakeDialogs.h"

#include <QAction>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(LoopingWindow, RegionSetWithF2AndF3LoopsWithStatusAndMarker)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("lesson.wav"));
    ASSERT_TRUE(writeSineWav(wav, 20.0));
    MpvPlayer mp(QStringLiteral("null"));
    FakeDialogs dlg;
    Form1 w(mp, dlg, dir.path());
    auto act = [&](const char *name) { w.findChild<QAction *>(QString::fromLatin1(name))->trigger(); };
    auto pos = [&] { return mp.currentPosition().value_or(-1); };

    media::LoadAudio(w.ctx(), wav);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pos() >= 0.5; }, 30000));
    act("mnuStset");
    const float start = w.st.StartPos;
    // Just after opening, the position is near the start, not read as the end of a pass.
    ASSERT_LT(start, 5.0f);
    // Deadlines are generous: a loaded machine may play the silent output slower than real time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pos() >= start + 2.0; }, 30000));
    act("mnuEdset");
    const float end = w.st.EndPos;
    ASSERT_GT(end - start, 1.5f);

    // Two returns to the start point, seen as the position falling back.
    int returns = 0;
    double last = pos();
    static_cast<void>(QTest::qWaitFor([&] {   // the count is checked below
        const double p = pos();
        if (p < last - 1.0) {
            ++returns;
            EXPECT_NEAR(p, start, 0.5);
        }
        last = p;
        return returns >= 2;
    }, 40000));
    EXPECT_GE(returns, 2);
    EXPECT_LT(last, end + 0.1);

    // The status line names the region; the marker spans it on the bar.
    const QString status = w.lblSE->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("复读区间: ") + repeat::Ms2t(start) + QLatin1Char('-')
                                  + repeat::Ms2t(end)))
        << status.toStdString();
    const double k = w.tw2px();
    const double bar = w.p1->width();
    EXPECT_NEAR(w.pP->x() - w.p1->x(), start / 20.0 * bar, 3 + k * 30);
    EXPECT_NEAR(w.pP->width(), (end - start) / 20.0 * bar, 3 + k * 30);
}
