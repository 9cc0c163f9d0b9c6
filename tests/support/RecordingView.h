#pragma once
// The monitor's view of the window, recording what the tick showed: the bar's width is set by
// the test, the marker and the status line are kept as last put.
#include "repeat/Repeat.h"
#include <QString>
#include <optional>

class RecordingView : public repeat::MonitorView {
public:
    double width = 9555;   // twips
    std::optional<double> left, markerWidth;
    QString status;
    int statusWrites = 0;
    int enablings = 0;
    std::optional<bool> cannotPlay;   // what the notice was last told

    double barWidth() override { return width; }
    void setMarkerLeft(double tw) override { left = tw; }
    void setMarkerWidth(double tw) override { markerWidth = tw; }
    void setStatus(const QString &t) override
    {
        status = t;
        ++statusWrites;
    }
    void applyEnablingRule() override { ++enablings; }
    void showCannotPlay(bool on) override { cannotPlay = on; }
};
