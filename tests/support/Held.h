#pragma once
// Waiting for a paused player's position to hold. Some time after a pause (a quarter of a second
// here) the engine moves its paused position once more, by a few tens of milliseconds, as the
// output lets go of what it had buffered; a position counts as held only when it has stayed put
// for longer than that.
#include <QElapsedTimer>
#include <QTest>
#include <cmath>
#include <functional>

inline bool positionHolds(const std::function<double()> &pos, int stillMs = 600, int deadlineMs = 8000)
{
    double settled = pos();
    QElapsedTimer still;
    still.start();
    return QTest::qWaitFor([&] {
        const double p = pos();
        if (std::fabs(p - settled) >= 0.005) {
            settled = p;
            still.restart();
        }
        return still.elapsed() >= stillMs;
    }, deadlineMs);
}
