// Resiz and the controls' places, sizes, looks and stacking.
#include "app/Form1.h"
#include "app/Layout.h"
#include "app/PictureBox.h"
#include "player/PlayerPanel.h"
#include "support/FakeDialogs.h"
#include "support/FakePlayer.h"

#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(Resiz, ControlMeasuresFollowTheOuterSize)
{
    // W and H as dragged; the minimum is enforced first.
    const struct { double W, H; double rtbW, rtbH, lblSE, label2, p1Top, pPTop, mpTop, mpW, p1W; } cases[] = {
        {6000, 5000, 7840, 4055, 4825, 5105, 5355, 5400, 5715, 8160, 7080},
        {8160, 7155, 7840, 4055, 4825, 5105, 5355, 5400, 5715, 8160, 7080},
        {10000, 6000, 9680, 4055, 4825, 5105, 5355, 5400, 5715, 10000, 8920},
        {8160, 9000, 7840, 5900, 6670, 6950, 7200, 7245, 7560, 8160, 7080},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
        // The minimum is applied before resizValues, so the 6000 x 5000 row is laid out as 8160 x
        // 7155 and matches the second row.
        const double W = std::max(c.W, layout::MinOuterWidth), H = std::max(c.H, layout::MinOuterHeight);
        const layout::ResizValues v = layout::resizValues(W, H);
        EXPECT_EQ(v.rtbWidth, c.rtbW);
        EXPECT_EQ(v.rtbHeight, c.rtbH);
        EXPECT_EQ(v.lblSETop, c.lblSE);
        EXPECT_EQ(v.label2Top, c.label2);
        EXPECT_EQ(v.p1Top, c.p1Top);
        EXPECT_EQ(v.pPTop, c.pPTop);
        EXPECT_EQ(v.mpTop, c.mpTop);
        EXPECT_EQ(v.mpWidth, c.mpW);
        EXPECT_EQ(v.p1Width, c.p1W);
    }
}

namespace {
// One window for each test, with its own folder, fake player and dialogs; k is pixels per twip and
// px rounds a twip measure to pixels.
struct Win {
    QTemporaryDir dir;
    FakePlayer mp;
    FakeDialogs dlg;
    Form1 w{mp, dlg, dir.path()};
    double k() { return w.tw2px(); }
    int px(double tw) { return qRound(tw * k()); }
};
}  // namespace

TEST(Resiz, TheWindowSpringsBackToItsMinimumAndLaysOutForIt)
{
    // One size below the minimum both ways, one only wider and one only taller.
    for (auto [W, H] : {std::pair{6000.0, 5000.0}, std::pair{10000.0, 6000.0}, std::pair{8160.0, 9000.0}}) {
        SCOPED_TRACE(testing::Message() << W << " x " << H);
        Win t;
        // What a drag of the frame would ask for, past the size hint.
        t.w.setMinimumSize(0, 0);
        t.w.setOuterWidthTw(W);
        t.w.setOuterHeightTw(H);
        t.w.Resiz();
        const double ow = t.w.outerWidthTw(), oh = t.w.outerHeightTw();
        // Measures come back through whole pixels, so one pixel in twips is the tolerance.
        EXPECT_NEAR(ow, std::max(W, 8160.0), 1 / t.k());
        EXPECT_NEAR(oh, std::max(H, 7155.0), 1 / t.k());
        const layout::ResizValues v = layout::resizValues(ow, oh);
        // Left and top stay fixed while width and height follow the outer size.
        EXPECT_EQ(t.w.Rtb->geometry(), QRect(t.px(45), t.px(780), t.px(v.rtbWidth), t.px(v.rtbHeight)));
        EXPECT_EQ(t.w.lblSE->pos(), QPoint(t.px(525), t.px(v.lblSETop)));
        EXPECT_EQ(t.w.Label2->pos(), QPoint(t.px(525), t.px(v.label2Top)));
        EXPECT_EQ(t.w.p1->geometry(), QRect(t.px(540), t.px(v.p1Top), t.px(v.p1Width), t.px(240)));
        EXPECT_EQ(t.w.pP->y(), t.px(v.pPTop));
        EXPECT_EQ(t.w.pP->height(), t.px(165));
        EXPECT_EQ(t.w.MpPanel->geometry(), QRect(0, t.px(v.mpTop), t.px(v.mpWidth), t.px(675)));
    }
}

TEST(Resiz, MinimizedChangesNothingAndMaximizedKeepsItsSize)
{
    Win t;
    t.w.setOuterWidthTw(9000);
    t.w.Resiz();
    const QRect rtb = t.w.Rtb->geometry();
    // Minimized, Resiz neither enforces the minimum on the 100 x 100 size nor moves the pane.
    t.w.setWindowState(Qt::WindowMinimized);
    t.w.setMinimumSize(0, 0);
    t.w.resize(100, 100);
    t.w.Resiz();
    EXPECT_EQ(t.w.size(), QSize(100, 100));
    EXPECT_EQ(t.w.Rtb->geometry(), rtb);

    // Maximized, Resiz keeps the screen-given size and still lays the controls out for it.
    t.w.setWindowState(Qt::WindowMaximized);
    const QSize maxSize = t.w.size();
    t.w.Resiz();
    EXPECT_EQ(t.w.size(), maxSize);
    // Laid out for the size it has.
    EXPECT_EQ(t.w.Rtb->width(), qRound((t.w.outerWidthTw() - 320) * t.k()));
    EXPECT_EQ(t.w.p1->y(), qRound((t.w.outerHeightTw() - 1800) * t.k()));
}

TEST(Resiz, ThePlayerReachesTheBottomEdge)
{
    Win t;
    t.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.w));
    for (const double H : {7155.0, 9000.0}) {
        SCOPED_TRACE(H);
        t.w.setOuterHeightTw(H);
        t.w.Resiz();
        // The client area settles after the resize is applied, so the test waits until its bottom
        // meets the window's bottom.
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.w.client->height() + t.w.client->y() == t.w.height(); }, 2000));
        // No strip of the window's ground under the player; its place from the top as before.
        EXPECT_EQ(t.w.MpPanel->geometry().bottom(), t.w.client->height() - 1);
        EXPECT_EQ(t.w.MpPanel->y(), t.px(t.w.outerHeightTw() - 1440));
        // The player's top stays at H-1440 while its height may grow past 675 to fill the space.
        EXPECT_GE(t.w.MpPanel->height(), t.px(675));
    }
}

TEST(Layout, ControlsTheirPlacesLooksAndCaptions)
{
    Win t;
    Form1 &w = t.w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora"));
    EXPECT_FALSE(w.windowIcon().isNull());
    EXPECT_EQ(w.client->palette().color(QPalette::Window), QColor(255, 255, 255));
    EXPECT_EQ(w.Rtb->palette().color(QPalette::Base), QColor(225, 232, 253));
    EXPECT_EQ(w.Rtb->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(w.Combo1->geometry(), QRect(t.px(5940), t.px(330), t.px(2100), t.px(300)));
    EXPECT_FALSE(w.Combo1->isEditable());
    EXPECT_EQ(w.Combo1->count(), 0);
    EXPECT_EQ(w.Image1->pos(), QPoint(t.px(105), t.px(60)));
    // Picture sizes are compared in image pixels, not through px.
    EXPECT_EQ(w.Image1->picture().size(), QSize(153, 38));
    // Image2 starts 45 twips above the client area's top.
    EXPECT_EQ(w.Image2->geometry(), QRect(t.px(2505), t.px(-45), t.px(3480), t.px(1800)));
    EXPECT_EQ(w.Image2->picture().size(), QSize(358, 209));
    EXPECT_EQ(w.Label1->pos(), QPoint(t.px(4515), t.px(15)));
    EXPECT_EQ(w.pP->x(), t.px(540));
    EXPECT_EQ(w.pP->width(), 0);
    EXPECT_TRUE(w.rtb2->isHidden());
    EXPECT_EQ(w.rtb2->geometry(), QRect(t.px(120), t.px(840), t.px(8535), t.px(4635)));
    EXPECT_EQ(w.Timer1->interval(), 20);
    EXPECT_TRUE(w.Timer1->isActive());

    // Fitted labels take exactly their size hint; Label1 keeps a fixed width of 3735 twips and is
    // tall enough for both 195 twips and its hint.
    const struct { QLabel *l; const char16_t *text; const char *family; bool fitted; } labels[] = {
        {w.lblSE, u"复读区间: 0:00.000-0:00.000    播放时间: 0:00.000/0:00.000", "Arial", true},
        {w.Label2, u"左键单击下方复读区域条设置开始点，右键设置结束点", "Arial", true},
        {w.Label1, u"选择已载入音频文件目录下的文件:", "宋体", false},
    };
    for (const auto &c : labels) {
        EXPECT_EQ(c.l->text(), QString::fromUtf16(c.text));
        EXPECT_EQ(c.l->font().family(), QString::fromUtf8(c.family));
        EXPECT_EQ(c.l->font().pointSizeF(), 10.5);
        EXPECT_EQ(c.l->palette().color(QPalette::Window), QColor(255, 255, 255));
        EXPECT_TRUE(c.l->autoFillBackground());
        if (c.fitted) {
            EXPECT_EQ(c.l->size(), c.l->sizeHint());
        } else {
            EXPECT_EQ(c.l->width(), t.px(3735));
            EXPECT_GE(c.l->height(), t.px(195));
            EXPECT_GE(c.l->height(), c.l->sizeHint().height());
        }
        EXPECT_EQ(c.l->focusPolicy(), Qt::NoFocus);
    }
}

TEST(Layout, HigherInTheTableLiesOver)
{
    Win t;
    Form1 &w = t.w;
    // Top first.
    const QWidget *order[] = {w.Rtb, w.Combo1, w.Label2, w.Image1, w.Label1, w.pP, w.p1, w.MpPanel, w.lblSE, w.Image2};
    // Later children in this list paint over earlier ones, so each control higher in the table
    // must have a larger index.
    const QObjectList &kids = w.client->children();
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_GT(kids.indexOf(order[i]), kids.indexOf(order[i + 1])) << order[i]->objectName().toStdString();
}

// The next control Tab would reach.
static QWidget *tabStop(QWidget *from, bool forward)
{
    QWidget *w = from;
    do {
        // The walk follows the focus chain until it finds an enabled widget that takes Tab focus
        // and is visible in its window; if it comes back to the start it stops there, so it cannot
        // loop forever.
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    } while (w != from && !((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(w->window()) && w->isEnabled()));
    return w;
}

TEST(Layout, TabRunsFromThePlayerToTheListToThePane)
{
    Win t;
    Form1 &w = t.w;
    EXPECT_EQ(tabStop(w.Combo1, true), w.Rtb);
    // The player's panel, when it has anything to focus, comes just before the list.
    const bool panelTakesFocus = tabStop(w.MpPanel, true) != w.MpPanel && w.MpPanel->isAncestorOf(tabStop(w.MpPanel, true));
    if (panelTakesFocus) {
        QWidget *before = tabStop(w.Combo1, false);
        EXPECT_TRUE(w.MpPanel->isAncestorOf(before)) << before->objectName().toStdString();
    }
    // Labels, pictures, bars and the hidden rtb2 must never take focus, so Tab passes over all of
    // them.
    for (QWidget *nf : {static_cast<QWidget *>(w.lblSE), static_cast<QWidget *>(w.Label1), static_cast<QWidget *>(w.Label2),
                        static_cast<QWidget *>(w.Image1), static_cast<QWidget *>(w.Image2), static_cast<QWidget *>(w.p1),
                        static_cast<QWidget *>(w.pP), static_cast<QWidget *>(w.rtb2)})
        EXPECT_EQ(nf->focusPolicy(), Qt::NoFocus) << nf->objectName().toStdString();
}
