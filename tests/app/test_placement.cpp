// Where our own windows open: on the screen's free area, beside the main window where there is
// room, never over its text pane.
#include "app/Placement.h"

#include <gtest/gtest.h>

namespace {

struct Screen {
    const char *name;
    QRect avail;
};

// The main window where it starts (its client area at 1200, 1200 twips, frame and menu bar
// included) and its text pane, in pixels at 96 dpi.
const QRect kMain(76, 54, 546, 480);
const QRect kPane(83, 134, 533, 305);

void expectPlaced(const QRect &got, const QRect &avail, const QRect &keepClear, QSize least)
{
    EXPECT_TRUE(avail.contains(got)) << got.x() << "," << got.y() << " " << got.width() << "x" << got.height();
    EXPECT_FALSE(got.intersects(keepClear));
    EXPECT_GE(got.width(), least.width());
    EXPECT_GE(got.height(), least.height());
}

}  // namespace

// The sentence list (460 x 520) and the check (640 x 480), frames included, on the two common
// screens with a panel at the top, and on a small square one.
TEST(Placement, BesideTheMainWindowOnTheScreenAndOffThePane)
{
    const Screen screens[] = {{"1280x1024", {0, 27, 1280, 997}}, {"1024x768", {0, 27, 1024, 741}},
                              {"800x800", {0, 0, 800, 800}}};
    const QSize least(270, 230);
    for (const Screen &s : screens) {
        for (const QSize wanted : {QSize(470, 550), QSize(650, 510)}) {
            SCOPED_TRACE(std::string(s.name) + " " + std::to_string(wanted.width()));
            const QRect got = placement::beside(s.avail, kMain, kPane, wanted, least);
            expectPlaced(got, s.avail, kPane, least);
            // Where the screen leaves room beside the window, it is not covered at all.
            EXPECT_FALSE(got.intersects(kMain));
            if (s.avail.right() - kMain.right() >= wanted.width()) {
                EXPECT_EQ(got.size(), wanted);
                EXPECT_EQ(got.left(), kMain.right() + 1);
                EXPECT_EQ(got.top(), kMain.top());
            }
        }
    }
}

TEST(Placement, WithoutRoomBesideItTheWindowShrinksOrLeavesThePaneInSight)
{
    const QRect avail(0, 0, 1024, 768);
    const QSize least(270, 230);
    struct Case {
        const char *what;
        QRect main, pane;
        QSize wanted;
    } const cases[] = {
        // Right: 300 px of room, the whole height: narrower, beside it.
        {"narrow room on the right", {0, 100, 724, 500}, {10, 180, 700, 300}, {460, 520}},
        // Below: the list keeps its width and gets the height there is.
        {"room only below", {0, 0, 1024, 500}, {10, 80, 1000, 300}, {460, 520}},
        // Maximized: over the window, beside the pane (over the player's row).
        {"maximized", avail, {7, 80, 1010, 420}, {460, 520}},
        // Larger than the screen itself.
        {"larger than the screen", {300, 300, 200, 200}, {305, 340, 190, 100}, {2000, 1500}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QRect got = placement::beside(avail, c.main, c.pane, c.wanted, least);
        expectPlaced(got, avail, c.pane, least);
        EXPECT_LE(got.width(), c.wanted.width());
        EXPECT_LE(got.height(), c.wanted.height());
    }
    // Room nowhere, not even beside the pane: the window still lies wholly on the screen.
    const QRect tiny(0, 0, 400, 300);
    const QRect got = placement::beside(tiny, tiny, tiny.adjusted(5, 5, -5, -5), {460, 520}, least);
    EXPECT_TRUE(tiny.contains(got));
}

// A drop-down of the drill bar, at the window's bottom: under the box where the screen has room,
// over it when the window sits at the screen's foot, never reaching up into the pane.
TEST(Placement, ADropDownOpensUnderOrOverItsBoxAndStaysOffThePane)
{
    const QSize wanted(90, 190);
    const int least = 80;
    struct Case {
        const char *what;
        QRect avail, anchor, pane;
        bool under;
        int height;
    } const cases[] = {
        {"room under the box", {0, 0, 1280, 1024}, {100, 560, 80, 22}, {83, 134, 533, 305}, true, 190},
        {"window at the screen's foot", {0, 0, 1024, 768}, {100, 740, 80, 22}, {83, 300, 533, 200}, false, 190},
        {"pane close above", {0, 0, 1024, 768}, {100, 740, 80, 22}, {83, 300, 533, 340}, false, 100},
        {"a little room under", {0, 0, 1024, 768}, {100, 640, 80, 22}, {83, 300, 533, 290}, true, 106},
        {"box at the screen's right edge", {0, 0, 1024, 768}, {990, 300, 80, 22}, {83, 100, 533, 150}, true, 190},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QRect got = placement::dropDown(c.avail, c.anchor, c.pane, wanted, least);
        EXPECT_TRUE(c.avail.contains(got));
        EXPECT_FALSE(got.intersects(c.pane));
        EXPECT_FALSE(got.intersects(c.anchor));
        EXPECT_EQ(got.top() > c.anchor.top(), c.under);
        EXPECT_EQ(got.height(), c.height);
        EXPECT_EQ(got.width(), wanted.width());
    }
}
