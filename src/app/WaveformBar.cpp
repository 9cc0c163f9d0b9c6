#include "app/WaveformBar.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// On the groove's pale blue: the peaks a muted blue, the energy within them a darker navy, so
// that the green marker over them and the bar's dark edges stay what the eye finds first.
const QColor kPeaks(96, 122, 168, 170);
const QColor kBody(40, 62, 104, 200);
const QColor kTick(190, 70, 40, 130);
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

}  // namespace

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
    if (count <= 0 || dirty_ || cache_.isNull() || cache_.size() != size() || !showsFrames()) {
        dirty_ = true;
        update();
        return;
    }
    // Only the columns these frames fall in, the one before included (it was drawn part-filled).
    const double perPx = length_ / width();
    const int x0 = std::max(0, bounded(std::floor(first * analysis::kFrameSeconds / perPx)) - 1);
    const int x1 = std::min(width(), bounded(std::ceil((first + count) * analysis::kFrameSeconds / perPx)) + 1);
    if (x0 >= x1)
        return;
    QPainter p(&cache_);
    p.drawImage(QRect(x0, 0, x1 - x0, height()), groove_, QRect(x0, 0, x1 - x0, height()));
    p.end();
    drawColumns(cache_, x0, x1);
    // Only there: a tick drawn again over itself elsewhere would darken with every chunk.
    drawTicks(cache_, x0, x1);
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
    const int top = 2, bottom = height() - 2;
    const double mid = (top + bottom) / 2.0, half = (bottom - top) / 2.0;
    const double framesPerPx = length_ / analysis::kFrameSeconds / width();
    const auto &power = powerOf();
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    for (int x = x0; x < x1; ++x) {
        const int a = bounded(std::floor(x * framesPerPx));
        const int b = std::min(n, std::max(a + 1, bounded(std::floor((x + 1) * framesPerPx))));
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
    for (const double t : ticks_) {
        const int x = bounded(std::round(t / length_ * width()));
        if (x >= x0 && x < x1)
            p.drawLine(x, 2, x, height() - 3);
    }
}
