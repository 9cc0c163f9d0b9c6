#include "app/Placement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace placement {

namespace {

// A rectangle of size s in `room`, as near to `at` as it can be.
QRect within(const QRect &room, QSize s, QPoint at)
{
    const int x = std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - s.width()));
    const int y = std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - s.height()));
    return {QPoint(x, y), s};
}

enum class Side { Right, Left, Below, Above };

// The part of avail on one side of r (empty when there is none).
QRect sideOf(const QRect &avail, const QRect &r, Side side)
{
    QRect s = avail;
    switch (side) {
    case Side::Right: s.setLeft(std::max(avail.left(), r.right() + 1)); break;
    case Side::Left: s.setRight(std::min(avail.right(), r.left() - 1)); break;
    case Side::Below: s.setTop(std::max(avail.top(), r.bottom() + 1)); break;
    case Side::Above: s.setBottom(std::min(avail.bottom(), r.top() - 1)); break;
    }
    return s.isValid() ? s : QRect();
}

// The window in one room: as large as wanted or as the room allows, beside r's near edge and
// lined up with r's top (or left); none when the room is smaller than least.
std::optional<QRect> inRoom(const QRect &room, const QRect &r, Side side, QSize wanted, QSize least)
{
    if (room.isEmpty() || room.width() < least.width() || room.height() < least.height())
        return std::nullopt;
    const QSize s = wanted.boundedTo(room.size());
    QPoint at;
    switch (side) {
    case Side::Right: at = {room.left(), r.top()}; break;
    case Side::Left: at = {room.right() + 1 - s.width(), r.top()}; break;
    case Side::Below: at = {r.left(), room.top()}; break;
    case Side::Above: at = {r.left(), room.bottom() + 1 - s.height()}; break;
    }
    return within(room, s, at);
}

constexpr Side kSides[] = {Side::Right, Side::Left, Side::Below, Side::Above};

// The roomiest placement beside r, or none.
std::optional<QRect> largestBeside(const QRect &avail, const QRect &r, QSize wanted, QSize least)
{
    std::optional<QRect> best;
    for (const Side side : kSides) {
        const auto got = inRoom(sideOf(avail, r, side), r, side, wanted, least);
        if (got && (!best || qint64(got->width()) * got->height() > qint64(best->width()) * best->height()))
            best = got;
    }
    return best;
}

}  // namespace

QRect beside(const QRect &avail, const QRect &main, const QRect &keepClear, QSize wanted, QSize least)
{
    wanted = wanted.expandedTo(least);
    for (const Side side : kSides)
        if (const auto got = inRoom(sideOf(avail, main, side), main, side, wanted, wanted))
            return *got;
    if (const auto got = largestBeside(avail, main, wanted, least))
        return *got;
    // No room beside the window: over its edges, the pane left in sight.
    if (const auto got = largestBeside(avail, keepClear, wanted, least))
        return *got;
    const QSize s = wanted.boundedTo(avail.size());
    return within(avail, s, avail.bottomRight());
}

QRect dropDown(const QRect &avail, const QRect &anchor, const QRect &keepClear, QSize wanted, int leastHeight)
{
    const QSize s(std::min(wanted.width(), avail.width()), wanted.height());
    // Under the box, down to the screen's edge; over it, up to the screen's edge or the pane's
    // lower edge, whichever comes first.
    const int roomBelow = avail.bottom() - anchor.bottom();
    int top = avail.top();
    if (keepClear.isValid() && keepClear.bottom() < anchor.top() && keepClear.left() <= anchor.left() + s.width()
        && keepClear.right() >= anchor.left())
        top = std::max(top, keepClear.bottom() + 1);
    const int roomAbove = anchor.top() - top;
    const int x = std::clamp(anchor.left(), avail.left(), std::max(avail.left(), avail.right() + 1 - s.width()));
    if (s.height() <= roomBelow)
        return {QPoint(x, anchor.bottom() + 1), s};
    if (s.height() <= roomAbove)
        return {QPoint(x, anchor.top() - s.height()), s};
    // Neither has room for the whole list: the roomier side, the list as tall as that room.
    if (std::max(roomBelow, roomAbove) >= leastHeight) {
        if (roomBelow >= roomAbove)
            return {QPoint(x, anchor.bottom() + 1), QSize(s.width(), roomBelow)};
        return {QPoint(x, top), QSize(s.width(), roomAbove)};
    }
    // Not even that: on the screen at least.
    return within(avail, s.boundedTo(avail.size()), QPoint(x, anchor.bottom() + 1));
}

QRect onScreen(const QWidget &w) { return {w.mapToGlobal(QPoint(0, 0)), w.size()}; }

const QWidget &paneOf(const QWidget &main)
{
    const auto *pane = main.findChild<QWidget *>(QStringLiteral("Rtb"));
    return pane ? *pane : main;
}

void placeBeside(QWidget &window, const QWidget &main, const QWidget &keepClear, QSize least)
{
    const QScreen *screen = main.screen();
    if (!screen)
        return;
    const QSize frame = main.frameGeometry().size() - main.size();
    const QRect outer = beside(screen->availableGeometry(), main.frameGeometry(), onScreen(keepClear),
                               window.size() + frame, least + frame);
    window.resize(outer.size() - frame);
    // A window's own move places its frame.
    window.move(outer.topLeft());
}

void showBeside(QWidget &window, bool &placed, QSize least)
{
    const QWidget *parent = window.parentWidget();
    if (!parent)
        return;
    const QWidget &main = *parent->window();
    if (placed && main.screen() && main.screen()->availableGeometry().contains(window.frameGeometry()))
        return;
    placed = true;
    placeBeside(window, main, paneOf(main), least);
}

}  // namespace placement
