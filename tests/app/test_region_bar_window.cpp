// The region bar in the window, on a 24-minute lesson: zoomed by the keys and by Ctrl and the
// wheel around the sentence looped, its marker's edges dragged through the region commands, a
// click on an edge doing what a click does.
#include "app/WaveformBar.h"
#include "support/WindowHarness.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace PlayStateValue;

namespace {

struct Lesson : FakeWindow {
    Lesson()
    {
        mp.setURL(QStringLiteral("file:///lesson.mp3"));
        mp.dur = 24 * 60;
        mp.state = Playing;
        mp.position = 701;
        // Shown and active: the window's keys act.
        w.show();
        w.activateWindow();
        active = QTest::qWaitForWindowActive(&w);
        w.st.StartPos = 700;
        w.st.EndPos = 703;
        // The first tick learns the length, the second places the marker against it.
        w.tick();
        w.tick();
    }
    bool active = false;
    WaveformBar &bar() { return *w.p1; }
    // The marker's edges, in the bar's own pixels.
    int left() const { return w.pP->x() - w.p1->x(); }
    int right() const { return left() + w.pP->width(); }
    void key(Qt::Key k) { QTest::keyClick(w.Rtb, k, Qt::ControlModifier); }
    void wheel(int delta)
    {
        const QPointF at(w.p1->width() / 2.0, w.p1->height() / 2.0);
        QWheelEvent e(at, w.p1->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.p1, &e);
    }
    void drag(int from, int to)
    {
        const int y = w.p1->height() / 2;
        QTest::mousePress(w.p1, Qt::LeftButton, {}, QPoint(from, y));
        // In steps, as a hand moves.
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(w.p1, QPoint(from + (to - from) * i / 10, y));
        QTest::mouseRelease(w.p1, Qt::LeftButton, {}, QPoint(to, y));
        w.tick();
    }
};

}  // namespace

TEST(RegionBar, ZoomedAroundTheLoopAnEdgeDraggedMovesTheRegion)
{
    Lesson t;
    ASSERT_TRUE(t.active);
    const int width = t.bar().width();
    ASSERT_GT(width, 400);
    ASSERT_EQ(t.w.st.MediaLen, 1440.0f);
    // Three seconds of 24 minutes: the least marker there is.
    EXPECT_EQ(t.w.pP->width(), 2);

    // Ctrl+↑ in the text pane, as far as it goes: the loop in the middle of a few seconds.
    int steps = 0;
    for (; steps < 20 && t.bar().viewSpan() > WaveformBar::kLeastSpan; ++steps)
        t.key(Qt::Key_Up);
    EXPECT_LT(steps, 12);
    t.w.tick();
    const double span = t.bar().viewSpan();
    EXPECT_NEAR(t.bar().viewFrom() + span / 2, 701.5, 0.01);
    EXPECT_NEAR(t.w.pP->width(), 3 / span * width, 2);
    EXPECT_NEAR(t.left(), (700 - t.bar().viewFrom()) / span * width, 1);

    // The end dragged 20 pixels on: the end point that far later, the start point where it was.
    const float start = t.w.st.StartPos;
    t.drag(t.right(), t.right() + 20);
    EXPECT_EQ(t.w.st.StartPos, start);
    EXPECT_NEAR(t.w.st.EndPos, 703 + 20 / double(width) * span, 0.02);
    EXPECT_NEAR(t.right() - t.left(), (t.w.st.EndPos - t.w.st.StartPos) / span * width, 2);
    // The start dragged past the end stops short of it.
    t.drag(t.left(), width - 1);
    EXPECT_LT(t.w.st.StartPos, t.w.st.EndPos);
    EXPECT_NEAR(t.w.st.EndPos - t.w.st.StartPos, 0.1, 0.01);
    const float end = t.w.st.EndPos;
    t.drag(t.left(), t.left() - 200);
    EXPECT_EQ(t.w.st.EndPos, end);
    EXPECT_NEAR(t.w.st.StartPos, end - 0.1 - 200 / double(width) * span, 0.02);

    // Ctrl and the wheel back out to the whole lesson: the region as dragged, the marker where
    // the whole bar puts it.
    for (int i = 0; i < 20 && t.bar().zoomed(); ++i)
        t.wheel(-120);
    EXPECT_FALSE(t.bar().zoomed());
    t.w.tick();
    EXPECT_NEAR(t.w.pP->x(), (540 + t.w.st.StartPos / 1440.0 * (width / t.w.tw2px())) * t.w.tw2px(), 1);
    // And in again: one notch, one step.
    t.wheel(120);
    EXPECT_EQ(t.bar().viewSpan(), 720);
}

// A click without a drag, on an edge or anywhere, does what a click does: the left button sets
// the start point there, the right button the end point.
TEST(RegionBar, AClickOnAnEdgeIsAClick)
{
    Lesson t;
    ASSERT_TRUE(t.active);
    for (int i = 0; i < 9; ++i)
        t.key(Qt::Key_Up);
    t.w.tick();
    const double from = t.bar().viewFrom(), span = t.bar().viewSpan();
    const int width = t.bar().width();
    const int y = t.bar().height() / 2;
    // The left button on the end's edge: the start point there (and the end pushed away, as a
    // click so close to the end does).
    const int x = t.right();
    QTest::mouseClick(t.w.p1, Qt::LeftButton, {}, QPoint(x, y));
    EXPECT_NEAR(t.w.st.StartPos, from + x / double(width) * span, 0.01);
    EXPECT_EQ(t.w.st.EndPos, repeat::f32(1440 - 0.05));
    // The right button in the middle: the end point there.
    QTest::mouseClick(t.w.p1, Qt::RightButton, {}, QPoint(width / 2 + 100, y));
    EXPECT_NEAR(t.w.st.EndPos, from + (width / 2 + 100) / double(width) * span, 0.01);
}
