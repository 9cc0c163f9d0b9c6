#pragma once
// The region bar (p1): the groove, and over it the media's waveform as the analysis finds it,
// with a faint tick where each sentence starts. Drawn into a cached picture that is added to as
// frames come in and drawn again whole only when the bar's size, the media's length or the view
// changes.
//
// The bar zooms (Ctrl and the wheel, or the window's keys) around the sentence being heard, down
// to a few seconds across; a thin strip at its foot then shows where in the whole lesson the view
// is. It lays the region marker over itself where the view puts the region, and the marker's
// edges can be dragged. What a press or a drag asks for is handed on as a place on the whole
// media's bar, for the region commands to take as they take a click.
#include "analysis/Frames.h"
#include "app/PictureBox.h"

#include <QImage>
#include <QPointer>
#include <vector>

class WaveformBar : public PictureBox {
    Q_OBJECT
public:
    explicit WaveformBar(QWidget *parent = nullptr);

    // The frames to show (owned by the analysis; they only grow until reset()).
    void setFrames(const std::vector<analysis::Frame> *frames);
    // The length the bar stands for, seconds, as the marker is placed; 0: unknown.
    void setLength(double seconds);
    double length() const { return length_; }
    // Frames [first, first + count) came in; count 0: the frames were replaced.
    void framesAdded(int first, int count);
    // Where sentences start, seconds.
    void setTicks(std::vector<double> starts);
    const std::vector<double> &ticks() const { return ticks_; }

    // The picture as last drawn (null before the first paint), for tests and screenshots.
    const QImage &cached() const { return cache_; }
    // Draws the cached picture now, as the next paint would.
    void renderNow();

    // The region marker, a control of the window lying over the bar; the bar places it.
    void setMarker(QWidget *marker);
    // The region as the whole media's bar shows it: the marker's left edge and width in pixels
    // of the window's client area. Zoomed, the marker shows the part of it in view.
    void showRegion(double leftPx, double widthPx);

    // The view: viewSpan() seconds from viewFrom() across the bar; the whole length unzoomed.
    bool zoomed() const { return level_ > 0; }
    double viewFrom() const { return zoomed() ? from_ : 0.0; }
    double viewSpan() const;
    // Twice as close, or twice as far, around the sentence being heard; false when it is as
    // close (a few seconds across) or as far (the whole media) as it goes.
    bool zoomIn();
    bool zoomOut();
    // Where playback is now: a zoomed view moves on to keep it in sight.
    void follow(double seconds);
    // The narrowest view, seconds across.
    static constexpr double kLeastSpan = 4.0;

signals:
    // A press on the bar, or an edge of the marker dragged: x in pixels on the bar as it shows
    // the whole media (fractional while zoomed); the button as a press with it sets the start
    // point (left) or the end point (right).
    void pointed(double xPx, Qt::MouseButton button);
    // The view moved or zoomed.
    void viewChanged();

protected:
    // A picture of another size than the bar's is drawn again whole (a resize event alone
    // says nothing: one comes with every grab of a bar that is not shown).
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    enum class Edge { None, Start, End };

    void drawColumns(QImage &img, int x0, int x1) const;
    void drawTicks(QImage &img, int x0, int x1) const;   // those in columns [x0, x1)
    void drawOverview(QImage &img, int x0, int x1) const;
    bool showsFrames() const { return frames_ && !frames_->empty() && length_ > 0; }
    int waveBottom() const { return zoomed() ? height() - 6 : height() - 2; }
    // Seconds under column x, and the column (fractional) of a time, in the view.
    double secondsAt(double x) const;
    double columnOf(double seconds) const;
    // The region's ends in seconds, as last shown.
    double regionStart() const;
    double regionEnd() const;
    // Sets the zoom level, the view around the sentence being heard.
    bool zoomTo(int level);
    void frameAround(double seconds, double share);
    void viewMoved();
    void placeMarker();
    Edge edgeNear(double x) const;
    // A place on the whole media's bar for column x of this one.
    double wholeX(double x) const;

    const std::vector<analysis::Frame> *frames_ = nullptr;
    double length_ = 0;
    std::vector<double> ticks_;
    QImage groove_;   // the bar's own picture at the current size
    QImage cache_;    // groove, waveform and ticks
    bool dirty_ = true;

    int level_ = 0;        // 0: the whole media; each level halves the view
    double from_ = 0;      // the view's start while zoomed, seconds
    double heard_ = 0;     // the play position last followed
    int wheel_ = 0;        // wheel steps not yet taken (eighths of a degree)

    QPointer<QWidget> marker_;
    int markerHeight_ = 0;   // as laid out, unzoomed
    double regionLeft_ = 0, regionWidth_ = 0;   // as showRegion() was last told

    Edge dragging_ = Edge::None;   // the edge held
    bool dragMoved_ = false;       // ... and moved since the press
    double pressX_ = 0;
};
