/*
 * Keeps a millisecond clock that starts at construction and one precise single-shot timer: each
 * wakeAfter schedules a single call of wake, and cancel drops it.
 */
#include "session/DrillTimerQt.h"

#include <algorithm>
#include <cmath>

DrillTimerQt::DrillTimerQt(std::function<void()> wake)
{
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, std::move(wake));
}

double DrillTimerQt::nowMs() { return double(clock_.nsecsElapsed()) / 1e6; }

void DrillTimerQt::wakeAfter(double ms)
{
    // A negative delay fires at once; 2.5 ms rounds to 3. Starting again replaces any wake still
    // pending.
    timer_.start(int(std::lround(std::max(0.0, ms))));
}

void DrillTimerQt::cancel() { timer_.stop(); }
