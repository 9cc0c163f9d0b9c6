#pragma once
// The drill's clock and wake-up on the thread that owns it: a precise single-shot timer that is
// idle while nothing is due.
#include "repeat/Drill.h"

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

class DrillTimerQt final : public repeat::DrillTimer {
public:
    explicit DrillTimerQt(std::function<void()> wake);
    double nowMs() override;
    void wakeAfter(double ms) override;
    void cancel() override;

private:
    QElapsedTimer clock_;
    QTimer timer_;
};
