// Start-up and close of the main window, with the settings file.
#include "app/Form1.h"
#include "app/Settings.h"
#include "player/Player.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {

// The largest font size the pane is given; beyond it text layout becomes absurdly slow.
constexpr double kMaxFontPoints = 1638;
// Room for a window frame around a maximized window that was measured whole.
constexpr int kFrameSlackPx = 64;

QRect desktopPx()
{
    QRect r;
    for (QScreen *s : QGuiApplication::screens())
        r = r.united(s->geometry());
    if (r.isEmpty())
        r = QRect(0, 0, 1920, 1080);
    return r;
}

// Where a window may lie on the screen it opens on: the screen less its panels.
QRect availablePx(const QWidget &w)
{
    if (const QScreen *s = w.screen())
        return s->availableGeometry();
    if (const QScreen *s = QGuiApplication::primaryScreen())
        return s->availableGeometry();
    return QRect(0, 0, 1920, 1080);
}

bool acceptableFontName(const QString &name)
{
    if (name.isEmpty() || name.size() > 255)
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

}  // namespace

void Form1::startUp()
{
    st.HasTxt = false;
    st.TxtPath.clear();
    mp_.setPlayCount(9999);

    // A folder, a device or a pipe of that name is no settings file.
    const QString path = settingsPath();
    if (QFileInfo(path).isFile()) {
        QFile f(path);
        // A file that cannot be opened counts as absent.
        if (f.open(QIODevice::ReadOnly)) {
            const settings::Lines lines = settings::readLines(f);
            f.close();
            for (int i = 0; i < settings::kKeptLines; ++i)
                st.SetLines[i] = lines.entries[i];
            applySettings();
            // Remembered for when the window gets its frame.
            wantOuter_ = frameGeometry().size();
        }
    }
    Resiz();
    if (wantOuter_.isValid())
        wantOuter_ = frameGeometry().size();
}

void Form1::applySettings()
{
    const double k = tw2px();
    const QRect desk = desktopPx();
    const double maxW = (desk.width() + kFrameSlackPx) / k;
    const double maxH = (desk.height() + kFrameSlackPx) / k;
    // Any place from which some part of the window could still reach a screen.
    const double spanX = (std::abs(desk.left()) + desk.width() + kFrameSlackPx) / k;
    const double spanY = (std::abs(desk.top()) + desk.height() + kFrameSlackPx) / k;
    auto num = [this](int i) { return double(repeat::f32(settings::readNumber(st.SetLines[i]))); };
    auto within = [](double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; };

    // A normal size larger than the screen's free area (a window closed maximized stores the
    // maximized measures) would put the player's controls off the screen once the window is
    // restored: it is brought within that area.
    const QRect avail = availablePx(*this);
    if (const double w = num(0); within(w, 0, maxW))
        setOuterWidthTw(std::min(w, avail.width() / k));
    if (const double h = num(1); within(h, 0, maxH))
        setOuterHeightTw(std::min(h, avail.height() / k));
    if (acceptableFontName(st.SetLines[2])) {
        QFont f = Rtb->font();
        f.setFamily(st.SetLines[2]);
        Rtb->setFont(f);
    }
    if (const double pt = num(3); within(pt, 0, kMaxFontPoints) && pt > 0) {
        QFont f = Rtb->font();
        f.setPointSizeF(pt);
        Rtb->setFont(f);
    }
    switch (settings::readState(st.SetLines[4])) {
    // A window closed minimized starts normal: started minimized, it would show no window at all.
    case 0:
    case 1: setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)); break;
    case 2: {
        // Its normal place, where it goes once restored, within the free area as well.
        const QRect normal = frameGeometry();
        moveWithin(avail, normal.topLeft(), normal.size());
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        break;
    }
    default: break;   // not a state: the window keeps its own
    }
    // A minimized or maximized window takes no position; its size above is its normal size.
    const bool placed = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    if (const double l = num(5); placed && within(l, -spanX, spanX)) {
        setLeftTw(l);
        wantPos_ = frameGeometry().topLeft();
    }
    if (const double t = num(6); placed && within(t, -spanY, spanY)) {
        setTopTw(t);
        wantPos_ = frameGeometry().topLeft();
    }
}

void Form1::closeStep()
{
    settings::Values v;
    v.width = repeat::f32(outerWidthTw());
    v.height = repeat::f32(outerHeightTw());
    v.fontName = Rtb->font().family();
    v.fontSize = repeat::f32(Rtb->font().pointSizeF());
    const Qt::WindowStates st = windowState();
    v.state = (st & Qt::WindowMinimized) ? 1 : (st & (Qt::WindowMaximized | Qt::WindowFullScreen)) ? 2 : 0;
    v.left = repeat::f32(leftTw());
    v.top = repeat::f32(topTw());
    // Nothing is reported: a file that cannot be written keeps what it held.
    settings::writeFile(settingsPath(), settings::compose(v));
}
