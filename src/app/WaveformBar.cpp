#include "app/WaveformBar.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// On the groove's pale blue: the peaks a muted blue, the energy within them a darker navy, so
// that the green marker over them and the bar's dark edges stay what the eye finds first.
const QColor kPeaks(96, 122, 168, 170);
const QColor kBody(40, 62, 104, 200);
const QColor kTick(190, 70, 40, 130);
// The strip at the foot of a zoomed bar: the whole lesson pale, the part in view dark.
const QColor kWhole(150, 160, 180, 120);
const QColor kInView(40, 62, 104, 230);
// The waveform's scale: the foot of the bar is this far below full scale.
constexpr double kFootDb = -54;

// A pixel column or frame index computed from the length: a file may state any length at all,
// so the conversion to int is bounded (far beyond any bar or file) and never overflows.
int bounded(double x)
{
    constexpr double kFar = 1e9;
    return std::isnan(x) ? 0 : int(std::clamp(x, -kFar, kFar));
}

double heightShare(double db) { return std::clamp((db - kFootDb) / -kFootDb, 0.0, 1.0); }

// Mean square of each energy code: a column adds up the frames it covers.
const std::array<double, 256> &powerOf()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int c = 1; c < 256; ++c)
            t[std::size_t(c)] = std::pow(10.0, analysis::energyDb(std::uint8_t(c)) / 10);
        return t;
    }();
    return table;
}

// How near an edge of the marker a press takes hold of it, pixels.
constexpr int kGrab = 3;
// The least a region is kept long while one of its edges is dragged, seconds: the other edge
// stays where it is (a click past it would move it).
constexpr double kLeastRegion = 0.1;
// A region however short stays in sight: a few seconds of an hour are less than a pixel.
constexpr int kMinMarkerPx = 2;

}  // namespace

WaveformBar::WaveformBar(QWidget *parent) : PictureBox(parent)
{
    // The edges of the marker show that they can be taken hold of.
    setMouseTracking(true);
}

void WaveformBar::setFrames(const std::vector<analysis::Frame> *frames)
{
    frames_ = frames;
    dirty_ = true;
    update();
}

void WaveformBar::setLength(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    if (seconds == length_)
        return;
    length_ = seconds;
    if (zoomed()) {
        // The same lesson, its length read more exactly: the view stays where it is.
        if (length_ <= kLeastSpan)
            level_ = 0;
        frameAround(from_ + viewSpan() / 2, 0.5);
        viewMoved();
    }
    dirty_ = true;
    update();
}

void WaveformBar::setTicks(std::vector<double> starts)
{
    if (starts == ticks_)
        return;
    ticks_ = std::move(starts);
    dirty_ = true;
    update();
}

void WaveformBar::framesAdded(int first, int count)
{
    // Another lesson: the whole of it.
    if (count <= 0 && zoomed() && (!frames_ || frames_->empty())) {
        level_ = 0;
        viewMoved();
    }
    if (count <= 0 || dirty_ || cache_.isNull() || cache_.size() != size() || !showsFrames()) {
        dirty_ = true;
        update();
        return;
    }
    // Only the columns these frames fall in, the one before included (it was drawn part-filled).
    const int x0 = std::max(0, bounded(std::floor(columnOf(first * analysis::kFrameSeconds))) - 1);
    const int x1 = std::min(width(), bounded(std::ceil(columnOf((first + count) * analysis::kFrameSeconds))) + 1);
    if (x0 >= x1)
        return;
    QPainter p(&cache_);
    p.drawImage(QRect(x0, 0, x1 - x0, height()), groove_, QRect(x0, 0, x1 - x0, height()));
    p.end();
    drawColumns(cache_, x0, x1);
    // Only there: a tick drawn again over itself elsewhere would darken with every chunk.
    drawTicks(cache_, x0, x1);
    drawOverview(cache_, x0, x1);
    update(QRect(x0, 0, x1 - x0, height()));
}

void WaveformBar::renderNow()
{
    dirty_ = false;
    if (width() <= 0 || height() <= 0) {
        cache_ = QImage();
        return;
    }
    if (groove_.size() != size()) {
        groove_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        groove_.fill(Qt::transparent);
        QPainter p(&groove_);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!picture().isNull())
            p.drawPixmap(groove_.rect(), picture());
    }
    cache_ = groove_.copy();
    if (showsFrames())
        drawColumns(cache_, 0, width());
    drawTicks(cache_, 0, width());
    drawOverview(cache_, 0, width());
}

void WaveformBar::paintEvent(QPaintEvent *e)
{
    if (dirty_ || cache_.size() != size())
        renderNow();
    if (cache_.isNull())
        return;
    QPainter p(this);
    p.drawImage(e->rect(), cache_, e->rect());
}

void WaveformBar::drawColumns(QImage &img, int x0, int x1) const
{
    const auto &f = *frames_;
    const int n = int(f.size());
    // Between the groove's dark edges, the middle row at the centre.
    const int top = 2, bottom = waveBottom();
    const double mid = (top + bottom) / 2.0, half = (bottom - top) / 2.0;
    const double framesPerPx = viewSpan() / analysis::kFrameSeconds / width();
    const double firstFrame = viewFrom() / analysis::kFrameSeconds;
    const auto &power = powerOf();
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    for (int x = x0; x < x1; ++x) {
        const int a = bounded(std::floor(firstFrame + x * framesPerPx));
        const int b = std::min(n, std::max(a + 1, bounded(std::floor(firstFrame + (x + 1) * framesPerPx))));
        if (a >= n)
            break;
        int hi = 0, lo = 0;
        double sum = 0;
        for (int i = a; i < b; ++i) {
            hi = std::max(hi, f[std::size_t(i)].maxLevel());
            lo = std::max(lo, f[std::size_t(i)].minLevel());
            sum += power[f[std::size_t(i)].energy];
        }
        const double up = hi ? half * heightShare(analysis::levelDb(hi)) : 0;
        const double down = lo ? half * heightShare(analysis::levelDb(lo)) : 0;
        // The energy as the level of a sine of that power, on the same scale as the peaks.
        const double rms = sum > 0 ? 10 * std::log10(sum / (b - a)) + 3 : analysis::kEnergyFloorDb;
        const double body = std::min({half * heightShare(rms), std::max(up, down)});
        if (up + down >= 0.5) {
            p.setBrush(kPeaks);
            p.drawRect(QRectF(x, mid - up, 1, up + down));
        }
        if (body >= 0.5) {
            p.setBrush(kBody);
            p.drawRect(QRectF(x, mid - std::min(body, up), 1, std::min(body, up) + std::min(body, down)));
        }
    }
}

void WaveformBar::drawTicks(QImage &img, int x0, int x1) const
{
    if (ticks_.empty() || length_ <= 0)
        return;
    QPainter p(&img);
    p.setPen(QPen(kTick, 1));
    const double from = viewFrom(), span = viewSpan();
    for (const double t : ticks_) {
        const int x = bounded(std::round((t - from) / span * width()));
        if (x >= x0 && x < x1)
            p.drawLine(x, 2, x, waveBottom() - 1);
    }
}

void WaveformBar::drawOverview(QImage &img, int x0, int x1) const
{
    if (!zoomed() || length_ <= 0)
        return;
    const int y = height() - 5;
    const double w = width();
    const int a = bounded(std::floor(viewFrom() / length_ * w));
    const int b = std::max(a + 2, bounded(std::ceil((viewFrom() + viewSpan()) / length_ * w)));
    QPainter p(&img);
    p.fillRect(QRect(x0, y, x1 - x0, 3), kWhole);
    const int l = std::max(a, x0), r = std::min(b, x1);
    if (l < r)
        p.fillRect(QRect(l, y, r - l, 3), kInView);
}

double WaveformBar::viewSpan() const
{
    if (!zoomed())
        return length_;
    return std::max(length_ / std::ldexp(1.0, level_), kLeastSpan);
}

double WaveformBar::secondsAt(double x) const
{
    return width() > 0 ? viewFrom() + x / width() * viewSpan() : 0.0;
}

double WaveformBar::columnOf(double seconds) const
{
    const double span = viewSpan();
    return span > 0 ? (seconds - viewFrom()) / span * width() : 0.0;
}

double WaveformBar::wholeX(double x) const
{
    if (!zoomed() || length_ <= 0)
        return x;
    return secondsAt(x) / length_ * width();
}

// The marker's measures as the whole bar puts them, in seconds of the media.
double WaveformBar::regionStart() const
{
    return width() > 0 ? (regionLeft_ - this->x()) / width() * length_ : 0.0;
}

double WaveformBar::regionEnd() const
{
    return width() > 0 ? (regionLeft_ - this->x() + regionWidth_) / width() * length_ : 0.0;
}

void WaveformBar::setMarker(QWidget *marker)
{
    marker_ = marker;
    markerHeight_ = marker->height();
    // Presses on the marker are presses on the bar at the same spot, its edges included.
    marker->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WaveformBar::showRegion(double leftPx, double widthPx)
{
    regionLeft_ = leftPx;
    regionWidth_ = widthPx;
    placeMarker();
}

void WaveformBar::placeMarker()
{
    if (!marker_)
        return;
    int left = qRound(regionLeft_);
    int width = qRound(regionWidth_);
    if (zoomed() && this->width() > 0) {
        // The part of the region in view; none when it lies outside.
        const double a = columnOf(regionStart()), b = columnOf(regionEnd());
        const double l = std::clamp(a, 0.0, double(this->width())), r = std::clamp(b, 0.0, double(this->width()));
        left = x() + qRound(l);
        width = b < 0 || a > this->width() ? 0 : qRound(r) - qRound(l);
    }
    if (regionWidth_ > 0 && (width > 0 || !zoomed()))
        width = std::max(width, kMinMarkerPx);
    // Zoomed, it leaves the strip at the bar's foot in sight.
    const int height = zoomed() ? std::clamp(y() + waveBottom() - marker_->y(), 1, markerHeight_) : markerHeight_;
    if (left != marker_->x())
        marker_->move(left, marker_->y());
    if (width != marker_->width() || height != marker_->height())
        marker_->resize(width, height);
}

bool WaveformBar::zoomIn()
{
    if (length_ <= kLeastSpan || viewSpan() <= kLeastSpan)
        return false;
    return zoomTo(level_ + 1);
}

bool WaveformBar::zoomOut() { return level_ > 0 && zoomTo(level_ - 1); }

bool WaveformBar::zoomTo(int level)
{
    level_ = level;
    if (zoomed()) {
        // The sentence looped, when the view holds it; else where playback is.
        const double s = regionStart(), e = regionEnd();
        const bool aSentence = regionWidth_ > 0 && e - s < viewSpan() && e - s < length_ * 0.9;
        if (aSentence)
            frameAround((s + e) / 2, 0.5);
        else
            frameAround(heard_, 0.5);
    }
    viewMoved();
    return true;
}

void WaveformBar::frameAround(double seconds, double share)
{
    const double span = viewSpan();
    const double from = seconds - span * share;
    from_ = std::isfinite(from) ? std::clamp(from, 0.0, std::max(0.0, length_ - span)) : 0.0;
}

void WaveformBar::follow(double seconds)
{
    heard_ = seconds;
    if (!zoomed() || !std::isfinite(seconds))
        return;
    const double span = viewSpan();
    if (seconds >= from_ && seconds < from_ + span)
        return;
    // Out of sight: the view moves on, the sentence looped whole in it where it fits.
    const double s = regionStart(), e = regionEnd();
    if (regionWidth_ > 0 && e - s < span && seconds >= s && seconds <= e)
        frameAround((s + e) / 2, 0.5);
    else
        frameAround(seconds, 0.1);
    viewMoved();
}

void WaveformBar::viewMoved()
{
    if (!zoomed())
        from_ = 0;
    dirty_ = true;
    update();
    placeMarker();
    emit viewChanged();
}

WaveformBar::Edge WaveformBar::edgeNear(double x) const
{
    if (!marker_ || marker_->width() <= 0 || regionWidth_ <= 0)
        return Edge::None;
    const double l = marker_->x() - this->x(), r = l + marker_->width();
    const double dl = std::abs(x - l), dr = std::abs(x - r);
    if (std::min(dl, dr) > kGrab)
        return Edge::None;
    return dl < dr || (dl == dr && x < (l + r) / 2) ? Edge::Start : Edge::End;
}

void WaveformBar::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    const double x = e->position().x();
    // An edge of the marker is taken hold of; let go where it was, it is a click.
    if (e->button() == Qt::LeftButton && (dragging_ = edgeNear(x)) != Edge::None) {
        dragMoved_ = false;
        pressX_ = x;
        return;
    }
    emit pointed(zoomed() ? wholeX(x) : qRound(x), e->button());
}

void WaveformBar::mouseMoveEvent(QMouseEvent *e)
{
    const double x = e->position().x();
    if (dragging_ == Edge::None) {
        const bool onEdge = !(e->buttons() & Qt::LeftButton) && edgeNear(x) != Edge::None;
        if (onEdge != (cursor().shape() == Qt::SizeHorCursor)) {
            if (onEdge)
                setCursor(Qt::SizeHorCursor);
            else
                unsetCursor();
        }
        return;
    }
    if (!dragMoved_ && std::abs(x - pressX_) < 2)
        return;
    dragMoved_ = true;
    if (length_ <= 0 || width() <= 0)
        return;
    // The edge follows the pointer within the bar, and stops short of the other edge.
    double t = secondsAt(std::clamp(x, 0.0, double(width())));
    if (dragging_ == Edge::Start)
        t = std::clamp(t, 0.0, std::max(0.0, regionEnd() - kLeastRegion));
    else
        t = std::clamp(t, std::min(length_, regionStart() + kLeastRegion), length_);
    emit pointed(t / length_ * width(), dragging_ == Edge::Start ? Qt::LeftButton : Qt::RightButton);
}

void WaveformBar::mouseReleaseEvent(QMouseEvent *e)
{
    if (dragging_ == Edge::None || e->button() != Qt::LeftButton)
        return;
    const bool click = !dragMoved_;
    dragging_ = Edge::None;
    if (click)
        emit pointed(zoomed() ? wholeX(pressX_) : qRound(pressX_), Qt::LeftButton);
}

void WaveformBar::wheelEvent(QWheelEvent *e)
{
    if (!(e->modifiers() & Qt::ControlModifier)) {
        e->ignore();
        return;
    }
    e->accept();
    wheel_ += e->angleDelta().y();
    // One step for each notch of a wheel; a touchpad's small deltas add up to one.
    for (; wheel_ >= 120; wheel_ -= 120)
        zoomIn();
    for (; wheel_ <= -120; wheel_ += 120)
        zoomOut();
}
