// What the window shows matches what is happening: the status line after commands while the
// player rests, media that cannot be played.
#include "app/PictureBox.h"
#include "support/WindowHarness.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QScreen>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace PlayStateValue;

namespace {

struct Win : FakeWindow {
    void command(const char *name) { w.findChild<QAction *>(QString::fromLatin1(name))->trigger(); }
    QString status() const { return w.lblSE->text(); }
};

QString statusText(const char *a, const char *b, const char *q, const char *len)
{
    return QStringLiteral("复读区间: ") + QLatin1String(a) + QLatin1Char('-') + QLatin1String(b) +
           QStringLiteral("    播放时间: ") + QLatin1String(q) + QLatin1Char('/') + QLatin1String(len);
}

}  // namespace

TEST(StatusLine, FollowsCommandsWhilePausedOrStopped)
{
    Win t;
    t.mp.setURL(QStringLiteral("file:///lesson.mp3"));
    t.mp.dur = 60.0;
    t.mp.position = 11.0;
    t.w.st.StartPos = 10;
    t.w.st.EndPos = 12.5f;
    t.w.tick();
    ASSERT_EQ(t.status(), statusText("00:10.000", "00:12.500", "00:11.000", "01:00.000"));

    t.command("mnuPause");
    EXPECT_EQ(t.mp.state, Paused);
    t.mp.position = 11.5;
    t.command("mnuEdset");   // F3
    EXPECT_EQ(t.status(), statusText("00:10.000", "00:11.500", "00:11.500", "01:00.000"));
    t.command("mnuLeftMove");   // Ctrl+F2
    EXPECT_EQ(t.status(), statusText("00:09.900", "00:11.500", "00:11.500", "01:00.000"));
    t.command("mnupForward");   // F6: the region moves on by its length, and playback to its start
    EXPECT_EQ(t.status(), statusText("00:11.500", "00:13.100", "00:11.500", "01:00.000"));

    // A press on the bar while paused: the start point under it.
    const QPoint at(qRound(t.w.p1->width() * 12.0 / 60), t.w.p1->height() / 2);
    QTest::mouseClick(t.w.p1, Qt::LeftButton, {}, at);
    EXPECT_NEAR(t.w.st.StartPos, 12.0, 0.2);
    EXPECT_TRUE(t.status().startsWith(QStringLiteral("复读区间: ") + repeat::Ms2t(t.w.st.StartPos) + u'-'))
        << t.status().toStdString();

    t.command("mnuStop");   // Ctrl+F4
    EXPECT_EQ(t.mp.state, Stopped);
    EXPECT_TRUE(t.status().endsWith(QStringLiteral("播放时间: 00:00.000/01:00.000"))) << t.status().toStdString();
}

TEST(StatusLine, MediaThatCannotBePlayedIsShownAsSuchWithoutAQuestion)
{
    Win t;
    t.mp.setURL(QStringLiteral("file:///good.mp3"));
    t.mp.dur = 60.0;
    t.mp.position = 11.0;
    t.w.tick();
    EXPECT_TRUE(t.w.playNotice->isHidden());

    // The next file cannot be opened.
    t.mp.setURL(QStringLiteral("file:///broken.mp3"));
    t.w.st.StartPos = 0;
    t.w.st.EndPos = 0;
    t.mp.state = Undefined;
    t.mp.position = std::nullopt;
    t.mp.dur = std::nullopt;
    t.w.tick();
    EXPECT_EQ(t.status(), statusText("00:00.000", "00:00.000", "00:00.000", "00:00.000"));
    EXPECT_FALSE(t.w.playNotice->isHidden());
    EXPECT_EQ(t.w.playNotice->text(), QStringLiteral("无法播放此文件"));
    // On the status line's row, after its text.
    EXPECT_EQ(t.w.playNotice->geometry().bottom(), t.w.lblSE->geometry().bottom());
    EXPECT_GT(t.w.playNotice->x(), t.w.lblSE->geometry().right());
    EXPECT_EQ(t.w.pP->width(), 0);
    EXPECT_TRUE(t.dlg.questions.empty());
    EXPECT_TRUE(t.dlg.errors.isEmpty());

    // The next one plays: the notice goes.
    t.mp.setURL(QStringLiteral("file:///good.mp3"));
    t.mp.state = Transitioning;
    t.w.tick();
    EXPECT_TRUE(t.w.playNotice->isHidden());
}

TEST(RegionMarker, AShortRegionOnALongFileStaysInSight)
{
    const struct { const char *what; float start, end, len; } cases[] = {
        {"3 s of an hour", 1800, 1803, 3600},
        {"a tenth of a second of an hour", 0, 0.1f, 3600},
        {"half of a minute", 0, 30, 60},
        {"no region yet", 0, 0, 3600},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Win t;
        t.mp.setURL(QStringLiteral("file:///long.mp3"));
        t.mp.state = Paused;
        t.w.st.StartPos = c.start;
        t.w.st.EndPos = c.end;
        t.w.st.MediaLen = c.len;
        t.w.tick();
        const double exact = (c.end - c.start) * t.w.p1->width() / c.len;
        if (c.end > c.start)
            EXPECT_EQ(t.w.pP->width(), std::max(2, qRound(exact)));
        else
            EXPECT_EQ(t.w.pP->width(), 0);
    }
}

TEST(DropDown, ALongNameKeepsTheListWithinTheScreen)
{
    Win t;
    t.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.w));
    const QString longName = QStringLiteral("Unit 01 - ") + QString(300, u'x') + QStringLiteral(" - end.mp3");
    t.w.Combo1->addItems({longName, QStringLiteral("Unit 02.mp3")});
    t.w.Combo1->showPopup();
    QWidget *popup = t.w.Combo1->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000));
    const QRect avail = t.w.screen()->availableGeometry();
    const int left = t.w.Combo1->mapToGlobal(QPoint(0, 0)).x();
    EXPECT_TRUE(avail.contains(popup->frameGeometry())) << popup->x() << " " << popup->width();
    // Half the screen wide, from the box's left edge unless that would run off the screen.
    EXPECT_EQ(popup->width(), std::max(t.w.Combo1->width(), avail.width() / 2));
    EXPECT_EQ(popup->x(), std::min(left, avail.right() + 1 - popup->width()));
    // Too long for that: shown with its middle left out, its beginning and end in sight.
    EXPECT_LT(popup->width(), QFontMetrics(t.w.Combo1->view()->font()).horizontalAdvance(longName));
    EXPECT_EQ(t.w.Combo1->view()->textElideMode(), Qt::ElideMiddle);
    t.w.Combo1->hidePopup();
    // The name itself is whole: a pick loads the file it names.
    EXPECT_EQ(t.w.Combo1->itemText(0), longName);
}

// A folder of 150 lessons: the list shows about 15 of them at a time (scrolling for the rest),
// no wider than half the screen however long the names, each name whole in its tooltip.
TEST(DropDown, AFolderOfManyFilesShowsFifteenRowsAtATime)
{
    Win t;
    t.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.w));
    QStringList names;
    for (int i = 1; i <= 150; ++i)
        names << QStringLiteral("VOA Special English %1 - ").arg(i, 3, 10, QLatin1Char('0')) + QString(120, u'y')
                     + QStringLiteral(".mp3");
    t.w.Combo1->addItems(names);
    t.w.Combo1->showPopup();
    QAbstractItemView *list = t.w.Combo1->view();
    QWidget *popup = list->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000));
    const QRect avail = t.w.screen()->availableGeometry();
    const int row = list->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    const int rowsShown = list->viewport()->height() / row;
    EXPECT_GE(rowsShown, 10);
    EXPECT_LE(rowsShown, 16);
    EXPECT_LE(popup->width(), avail.width() / 2);
    // The room there is, is used: more of each name than the box's own width would show.
    EXPECT_GT(popup->width(), t.w.Combo1->width());
    EXPECT_TRUE(avail.contains(popup->frameGeometry()));
    t.w.Combo1->hidePopup();
    for (const int i : {0, 77, 149})
        EXPECT_EQ(t.w.Combo1->itemData(i, Qt::ToolTipRole).toString(), names[i]);
    // Short names: no wider than they need, and never narrower than the box.
    t.w.Combo1->clear();
    t.w.Combo1->addItems({QStringLiteral("1.mp3"), QStringLiteral("2.mp3")});
    t.w.Combo1->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000));
    EXPECT_EQ(popup->width(), t.w.Combo1->width());
    t.w.Combo1->hidePopup();
}

// A press on the region bar sets the point under it: the pixel, in twips, over the bar's width in
// twips, of the media's length. Left sets the start, right the end; at two window widths, so a
// press scaled against a width other than the bar's own shows.
TEST(RegionBar, PressesSetThePointTheirPixelMeans)
{
    std::vector<int> widths;
    for (const double outer : {8160.0, 14000.0}) {
        SCOPED_TRACE(outer);
        Win t;
        t.w.setOuterWidthTw(outer);
        t.w.Resiz();
        t.mp.setURL(QStringLiteral("file:///lesson.mp3"));
        t.mp.dur = 60.0;
        t.mp.position = 1.0;
        t.w.tick();
        ASSERT_EQ(t.w.st.MediaLen, 60.0f);
        const int width = t.w.p1->width();
        widths.push_back(width);
        const double secondsPerPx = 60.0 / width;
        const int y = t.w.p1->height() / 2;

        const int right = width * 3 / 4, left = width / 5;
        QTest::mouseClick(t.w.p1, Qt::RightButton, {}, QPoint(right, y));
        EXPECT_NEAR(t.w.st.EndPos, right * secondsPerPx, 1e-3);
        QTest::mouseClick(t.w.p1, Qt::LeftButton, {}, QPoint(left, y));
        EXPECT_NEAR(t.w.st.StartPos, left * secondsPerPx, 1e-3);
        EXPECT_NEAR(t.w.st.EndPos, right * secondsPerPx, 1e-3);   // the other point stays
    }
    EXPECT_NE(widths[0], widths[1]);
}
