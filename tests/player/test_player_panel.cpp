// The player's control panel, driven through its controls, on a FakePlayer.
#include "player/PlayerPanel.h"
#include "support/FakePlayer.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct PanelTest : ::testing::Test {
    FakePlayer mp;
    PlayerPanel panel{mp};
    QToolButton *playPause = panel.findChild<QToolButton *>(QStringLiteral("playPause"));
    QToolButton *stop = panel.findChild<QToolButton *>(QStringLiteral("stop"));
    QSlider *position = panel.findChild<QSlider *>(QStringLiteral("position"));
    QLabel *time = panel.findChild<QLabel *>(QStringLiteral("time"));
    QToolButton *mute = panel.findChild<QToolButton *>(QStringLiteral("mute"));
    QSlider *volume = panel.findChild<QSlider *>(QStringLiteral("volume"));

    void SetUp() override
    {
        ASSERT_TRUE(playPause && stop && position && time && mute && volume);
        mp.url = QStringLiteral("file:///m/unit1.mp3");
        mp.state = PlayStateValue::Playing;
        mp.dur = 65.0;
        mp.position = 12.3;
        panel.refresh();
        mp.calls.clear();
    }
};

TEST_F(PanelTest, ShowsPositionAndTimeOfThePlayer)
{
    EXPECT_EQ(time->text(), QStringLiteral("00:12 / 01:05"));
    EXPECT_EQ(position->maximum(), 65000);
    EXPECT_EQ(position->value(), 12300);
    EXPECT_EQ(volume->value(), 50);

    mp.position = 61.9;
    panel.refresh();
    EXPECT_EQ(time->text(), QStringLiteral("01:01 / 01:05"));
    EXPECT_EQ(position->value(), 61900);
    EXPECT_TRUE(mp.calls.isEmpty()) << mp.calls.join(QLatin1Char(' ')).toStdString();   // showing never commands
    EXPECT_TRUE(mp.seeks.empty());

    // No media: nothing to play or stop.
    mp.state = PlayStateValue::Undefined;
    panel.refresh();
    EXPECT_FALSE(playPause->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
}

TEST_F(PanelTest, SpeedControlShowsTheStepsAndSetsThePlayer)
{
    auto *box = panel.findChild<QComboBox *>(QStringLiteral("speed"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->currentText(), QStringLiteral("1.00×"));
    ASSERT_EQ(box->count(), 21);
    EXPECT_EQ(box->itemText(0), QStringLiteral("0.50×"));
    EXPECT_EQ(box->itemText(20), QStringLiteral("1.50×"));
    // The tooltip names the keys.
    for (const char *key : {"Ctrl+-", "Ctrl+=", "Ctrl+0"})
        EXPECT_TRUE(box->toolTip().contains(QLatin1String(key))) << key;

    QSignalSpy changed(&panel, &PlayerPanel::speedChanged);
    // Chosen on the control, as a click on an item does.
    box->setCurrentIndex(4);
    emit box->activated(4);
    EXPECT_DOUBLE_EQ(mp.spd, 0.70);
    EXPECT_EQ(panel.speed(), 70);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 70);

    panel.changeSpeedBy(-1);
    EXPECT_EQ(box->currentText(), QStringLiteral("0.65×"));
    EXPECT_DOUBLE_EQ(mp.spd, 0.65);
    panel.chooseSpeed(100);
    EXPECT_EQ(box->currentText(), QStringLiteral("1.00×"));
    EXPECT_DOUBLE_EQ(mp.spd, 1.0);
    EXPECT_EQ(changed.count(), 3);

    // Put from outside (the remembered speed), it is shown and set, not announced; a step that
    // goes nowhere is no change either.
    panel.setSpeed(150);
    EXPECT_EQ(box->currentText(), QStringLiteral("1.50×"));
    EXPECT_DOUBLE_EQ(mp.spd, 1.5);
    panel.changeSpeedBy(1);
    EXPECT_EQ(changed.count(), 3);

    // Showing the player's state leaves the speed alone.
    panel.refresh();
    EXPECT_EQ(box->currentText(), QStringLiteral("1.50×"));
    EXPECT_TRUE(mp.calls.isEmpty()) << mp.calls.join(QLatin1Char(' ')).toStdString();
}

TEST_F(PanelTest, PlayPauseAndStopButtonsCommandThePlayer)
{
    playPause->click();
    EXPECT_EQ(mp.calls, QStringList{QStringLiteral("pause")});
    EXPECT_EQ(mp.state, PlayStateValue::Paused);

    playPause->click();
    EXPECT_EQ(mp.calls.last(), QStringLiteral("play"));
    EXPECT_EQ(mp.state, PlayStateValue::Playing);

    stop->click();
    EXPECT_EQ(mp.calls.last(), QStringLiteral("stop"));
    EXPECT_FALSE(stop->isEnabled());   // already stopped
    EXPECT_EQ(time->text(), QStringLiteral("00:00 / 01:05"));

    playPause->click();   // from stopped: plays again
    EXPECT_EQ(mp.calls.last(), QStringLiteral("play"));
}

TEST_F(PanelTest, DraggingThePositionSeeksWhereItIsLetGo)
{
    position->setSliderDown(true);
    position->setSliderPosition(30000);
    position->setSliderPosition(40000);
    EXPECT_TRUE(mp.seeks.empty());   // not while the handle is held
    mp.position = 13.0;
    panel.refresh();                 // the player's ticks do not pull the handle back
    EXPECT_EQ(position->sliderPosition(), 40000);
    EXPECT_EQ(time->text(), QStringLiteral("00:40 / 01:05"));

    position->setSliderDown(false);
    ASSERT_EQ(mp.seeks.size(), 1u);
    EXPECT_DOUBLE_EQ(mp.seeks[0], 40.0);

    // A key on the slider seeks at once: Page Down goes back a tenth of the media.
    position->setFocus();
    QTest::keyClick(position, Qt::Key_PageDown);
    ASSERT_EQ(mp.seeks.size(), 2u);
    EXPECT_DOUBLE_EQ(mp.seeks[1], 40.0 - 6.5);
}

// A click on the groove seeks to where it is, once, not a page towards it; a press there holds
// the handle, so a drag goes on from the click and seeks only where it is let go.
TEST_F(PanelTest, AClickOnThePositionSeeksWhereTheClickIs)
{
    panel.resize(700, panel.sizeHint().height());
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const int y = position->height() / 2;
    // The time under a point of the slider, from where its handle's centre can go.
    auto timeAt = [&](int x) {
        QStyleOptionSlider opt;
        opt.initFrom(position);
        opt.orientation = Qt::Horizontal;
        opt.minimum = position->minimum();
        opt.maximum = position->maximum();
        opt.sliderPosition = opt.sliderValue = position->value();
        const QRect groove = position->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, position);
        const QRect handle = position->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, position);
        const double span = groove.width() - handle.width();
        return 65.0 * std::clamp((x - groove.x() - handle.width() / 2.0) / span, 0.0, 1.0);
    };
    const double secondsPerPx = 65.0 / position->width();

    const struct {
        const char *what;
        double share;   // of the slider's width
    } clicks[] = {{"ahead of the handle", 0.75}, {"behind it", 0.1}, {"near the end", 0.97}};
    for (const auto &c : clicks) {
        SCOPED_TRACE(c.what);
        mp.seeks.clear();
        const int x = int(position->width() * c.share);
        QTest::mouseClick(position, Qt::LeftButton, {}, QPoint(x, y));
        ASSERT_EQ(mp.seeks.size(), 1u);
        EXPECT_NEAR(mp.seeks[0], timeAt(x), 2 * secondsPerPx);
        EXPECT_FALSE(position->isSliderDown());
        mp.position = mp.seeks[0];
        panel.refresh();
    }

    // Pressed at a quarter, dragged to a half: no seek until let go, then one, at the half.
    mp.seeks.clear();
    const int quarter = position->width() / 4, half = position->width() / 2;
    QTest::mousePress(position, Qt::LeftButton, {}, QPoint(quarter, y));
    EXPECT_TRUE(position->isSliderDown());
    EXPECT_TRUE(mp.seeks.empty());
    QTest::mouseMove(position, QPoint(half, y));
    EXPECT_TRUE(mp.seeks.empty());
    QTest::mouseRelease(position, Qt::LeftButton, {}, QPoint(half, y));
    ASSERT_EQ(mp.seeks.size(), 1u);
    EXPECT_NEAR(mp.seeks[0], timeAt(half), 2 * secondsPerPx);
}

TEST_F(PanelTest, VolumeAndMuteFollowTheControlsAndThePlayer)
{
    volume->setValue(30);
    EXPECT_EQ(mp.vol, 30);
    mute->click();
    EXPECT_TRUE(mp.muted);
    mute->click();
    EXPECT_FALSE(mp.muted);

    EXPECT_EQ(mp.volumeSets, 1);
    EXPECT_EQ(mp.muteSets, 2);

    // Changed elsewhere: the controls follow without commanding the player back.
    mp.vol = 70;
    mp.muted = true;
    panel.refresh();
    EXPECT_EQ(volume->value(), 70);
    EXPECT_TRUE(mute->isChecked());
    EXPECT_EQ(mp.volumeSets, 1);
    EXPECT_EQ(mp.muteSets, 2);
}

TEST_F(PanelTest, FitsTheHeightTheWindowGivesIt)
{
    // 675 twips is 45 pixels at 96 dpi.
    EXPECT_LE(panel.minimumSizeHint().height(), 45);
}

}  // namespace
