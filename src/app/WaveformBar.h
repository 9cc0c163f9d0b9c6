#pragma once
// The region bar (p1): the groove, and over it the media's waveform as the analysis finds it,
// with a faint tick where each sentence starts. Drawn into a cached picture that is added to as
// frames come in and drawn again whole only when the bar's size or the media's length changes.
#include "analysis/Frames.h"
#include "app/PictureBox.h"

#include <QImage>
#include <vector>

class WaveformBar : public PictureBox {
    Q_OBJECT
public:
    explicit WaveformBar(QWidget *parent = nullptr) : PictureBox(parent) {}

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

protected:
    // A picture of another size than the bar's is drawn again whole (a resize event alone
    // says nothing: one comes with every grab of a bar that is not shown).
    void paintEvent(QPaintEvent *) override;

private:
    void drawColumns(QImage &img, int x0, int x1) const;
    void drawTicks(QImage &img, int x0, int x1) const;   // those in columns [x0, x1)
    bool showsFrames() const { return frames_ && !frames_->empty() && length_ > 0; }

    const std::vector<analysis::Frame> *frames_ = nullptr;
    double length_ = 0;
    std::vector<double> ticks_;
    QImage groove_;   // the bar's own picture at the current size
    QImage cache_;    // groove, waveform and ticks
    bool dirty_ = true;
};
