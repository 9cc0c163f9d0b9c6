#pragma once
// Where the windows of our own open: wholly on the screen's free area, beside the main window
// where there is room, and never over the text pane. Plain rectangle arithmetic (global
// pixels, frames included), so it is tested without a window.
#include <QRect>
#include <QSize>

class QWidget;

namespace placement {

// The frame of a window that would like to be `wanted` and can be no smaller than `least`:
// beside `main` (right, left, below, above: the first where the whole of it fits), else in the
// largest room beside it, shrunk; else off `keepClear` within the main window; else as large as
// `avail` allows, in its bottom-right corner.
QRect beside(const QRect &avail, const QRect &main, const QRect &keepClear, QSize wanted, QSize least);

// The frame of a drop-down list `wanted` in size for the box `anchor`: under the box, else over
// it, never reaching into `keepClear`; where neither has room for it whole, the side with more
// room, the list as tall as that room (when that is at least leastHeight; else anywhere on the
// screen).
QRect dropDown(const QRect &avail, const QRect &anchor, const QRect &keepClear, QSize wanted, int leastHeight);

// A widget's rectangle on the screen.
QRect onScreen(const QWidget &w);
// The main window's text pane (the control named Rtb), which our windows keep clear of; the
// window itself where it has none.
const QWidget &paneOf(const QWidget &main);

// Puts `window` (a top-level window) beside its main window as beside() says; its frame is
// taken to be as thick as the main window's.
void placeBeside(QWidget &window, const QWidget &main, const QWidget &keepClear, QSize least);
// For a window of ours being shown, its parent the main window: placed the first time, and
// again only when it no longer lies wholly on the screen (else it stays where the learner left it).
void showBeside(QWidget &window, bool &placed, QSize least);

}  // namespace placement
