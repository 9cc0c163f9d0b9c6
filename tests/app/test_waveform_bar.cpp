// The region bar's waveform: drawn bit by bit as the analysis hands frames over, and whatever
// length a file states.
#include "app/WaveformBar.h"

#include <QImage>
#include <QPixmap>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// Speech-like frames: bursts of varying loudness with quiet between them.
std::vector<analysis::Frame> someFrames(int n)
{
    std::vector<analysis::Frame> f(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const bool quiet = (i / 40) % 3 == 2;
        const int hi = quiet ? 1 : 6 + (i * 7) % 10, lo = quiet ? 0 : 5 + (i * 3) % 11;
        f[std::size_t(i)].peaks = std::uint8_t(std::min(hi, 15) | (std::min(lo, 15) << 4));
        f[std::size_t(i)].energy = quiet ? 20 : std::uint8_t(120 + (i * 13) % 90);
    }
    return f;
}

QPixmap groove()
{
    QPixmap p(64, 16);
    p.fill(QColor(200, 210, 230));
    return p;
}

// zoom: times zoomed in around the play position `at`.
void setUp(WaveformBar &bar, const std::vector<analysis::Frame> &frames, double length,
           const std::vector<double> &ticks, QSize size, int zoom = 0, double at = 0)
{
    bar.setPicture(groove());
    bar.resize(size);
    bar.setFrames(&frames);
    bar.setLength(length);
    bar.setTicks(ticks);
    bar.follow(at);
    for (int i = 0; i < zoom; ++i)
        bar.zoomIn();
}

// A bar that draws everything at once from the frames it is given.
QImage drawnWhole(const std::vector<analysis::Frame> &frames, double length, const std::vector<double> &ticks,
                  QSize size, int zoom = 0, double at = 0)
{
    WaveformBar whole;
    setUp(whole, frames, length, ticks, size, zoom, at);
    whole.renderNow();
    return whole.cached();
}

}  // namespace

// While the file is analysed the bar adds only the columns of each new chunk to its picture;
// after every chunk, that picture must be the one drawn whole from the frames so far (the
// column left part-filled by the chunk before finished, nothing drawn ahead of the frames, the
// sentence ticks as they are).
TEST(WaveformBar, DrawnChunkByChunkAsTheAnalysisGoesIsTheWholeDrawing)
{
    const std::vector<analysis::Frame> all = someFrames(1000);
    const double length = 10.0;   // 1000 frames of 10 ms
    const std::vector<double> ticks = {0.5, 2.37, 6.0, 7.1, 9.9};
    const QSize size(301, 16);    // columns that do not divide the frames evenly

    // The whole media, and zoomed in once and as far as it goes around 6.5 s.
    for (const int zoom : {0, 1, 2}) {
        SCOPED_TRACE(zoom);
        std::vector<analysis::Frame> frames;
        frames.reserve(all.size());
        WaveformBar bar;
        setUp(bar, frames, length, ticks, size, zoom, 6.5);
        ASSERT_EQ(bar.zoomed(), zoom > 0);
        bar.grab();   // painted once before any frame, as the window is when a file opens
        ASSERT_EQ(bar.cached(), drawnWhole(frames, length, ticks, size, zoom, 6.5));

        int steps = 0;
        for (int first = 0, chunk = 7; first < int(all.size()); first += chunk, chunk = chunk * 2 % 97 + 3) {
            const int count = std::min(chunk, int(all.size()) - first);
            frames.insert(frames.end(), all.begin() + first, all.begin() + first + count);
            bar.framesAdded(first, count);
            bar.grab();   // a paint of what changed, as the window's next repaint
            ASSERT_EQ(bar.cached(), drawnWhole(frames, length, ticks, size, zoom, 6.5))
                << "after frames " << first << " to " << first + count;
            ++steps;
        }
        EXPECT_GT(steps, 15);
        // The finished bar does show a waveform (the comparison above is not of two grooves).
        EXPECT_NE(bar.cached(), drawnWhole({}, length, ticks, size, zoom, 6.5));
    }
}

// A file may state any length at all: the bar draws (the waveform squeezed into its first
// columns, or nothing) and never overflows a pixel or frame number.
TEST(WaveformBar, AnAbsurdLengthDrawsWithoutOverflow)
{
    const std::vector<analysis::Frame> frames = someFrames(3000);
    const QSize size(637, 16);
    const QImage plain = drawnWhole({}, 0, {}, size);
    for (const double length : {1e12, 1e300, double(FLT_MAX), std::numeric_limits<double>::max(), 1e-300,
                                std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity(),
                                std::nan("")}) {
        SCOPED_TRACE(length);
        WaveformBar bar;
        std::vector<analysis::Frame> some(frames.begin(), frames.begin() + 1500);
        setUp(bar, some, length, {1.0, 1e15, -1e15, 1e300}, size);
        bar.grab();
        some.insert(some.end(), frames.begin() + 1500, frames.end());
        bar.framesAdded(1500, 1500);
        bar.grab();
        ASSERT_FALSE(bar.cached().isNull());
        // A length far beyond the frames puts all of them in the first column or two; nothing
        // beyond those differs from the bare groove.
        if (std::isfinite(length) && length >= 1e12) {
            EXPECT_EQ(bar.cached().copy(2, 0, size.width() - 2, size.height()),
                      plain.copy(2, 0, size.width() - 2, size.height()));
        }
    }
}

// A 24-minute lesson on a bar of 637 pixels: about 2 s a pixel, ticks of sentences 2.5 s apart
// hardly a pixel apart. Zoomed in as far as it goes around what is heard, a few seconds fill the
// bar, the ticks far apart, and the strip at its foot shows where in the lesson the view is.
TEST(WaveformBar, ZoomsInAroundWhatIsHeardAndBackOutToTheWholeLesson)
{
    const double length = 24 * 60;
    std::vector<double> ticks;
    for (double t = 1; t < length; t += 2.5)
        ticks.push_back(t);
    const std::vector<analysis::Frame> frames = someFrames(int(length * 100));
    WaveformBar bar;
    setUp(bar, frames, length, ticks, QSize(637, 16));
    EXPECT_LT(2.5 / bar.viewSpan() * bar.width(), 1.2);

    bar.follow(700.4);
    int steps = 0;
    while (bar.zoomIn())
        ++steps;
    EXPECT_EQ(steps, 9);
    EXPECT_EQ(bar.viewSpan(), WaveformBar::kLeastSpan);
    EXPECT_LE(bar.viewFrom(), 700.4);
    EXPECT_GT(bar.viewFrom() + bar.viewSpan(), 700.4);
    EXPECT_GT(2.5 / bar.viewSpan() * bar.width(), 200);

    // The strip: dark where the view lies in the lesson (at 700 s of 1440), pale elsewhere.
    bar.renderNow();
    const QImage img = bar.cached();
    const int y = img.height() - 4;
    const int at = qRound(700.4 / length * 637);
    EXPECT_LT(qGray(img.pixel(at, y)), qGray(img.pixel(100, y)) - 40);
    EXPECT_LT(qGray(img.pixel(at, y)), qGray(img.pixel(600, y)) - 40);

    // Playback goes on past the view: the view moves on with it.
    bar.follow(720);
    EXPECT_LE(bar.viewFrom(), 720);
    EXPECT_GT(bar.viewFrom() + bar.viewSpan(), 720);

    while (bar.zoomOut())
        --steps;
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(bar.zoomed());
    EXPECT_EQ(bar.viewFrom(), 0);
    EXPECT_EQ(bar.viewSpan(), length);
    // Another lesson opened: the whole of it.
    bar.zoomIn();
    std::vector<analysis::Frame> none;
    bar.setFrames(&none);
    bar.framesAdded(0, 0);
    EXPECT_FALSE(bar.zoomed());
}

// A recording shorter than the narrowest view does not zoom; an absurd length zooms without
// overflow, and a length read again keeps the view on the same stretch.
TEST(WaveformBar, ZoomStaysWithinTheMediaWhateverItsLength)
{
    WaveformBar bar;
    bar.resize(637, 16);
    bar.setLength(3);
    EXPECT_FALSE(bar.zoomIn());
    bar.setLength(1e300);
    bar.follow(5e299);
    for (int i = 0; i < 2000 && bar.zoomIn(); ++i) {
    }
    EXPECT_TRUE(std::isfinite(bar.viewFrom()));
    EXPECT_GE(bar.viewSpan(), WaveformBar::kLeastSpan);
    bar.grab();
    bar.setLength(600);
    EXPECT_GE(bar.viewFrom(), 0);
    EXPECT_LE(bar.viewFrom() + bar.viewSpan(), 600);
    bar.grab();
}
