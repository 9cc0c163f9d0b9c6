#pragma once
// What the benchmarks share with each other and with the tests: the stand-ins of tests/support
// that need no test framework.
#include "support/ForwardingPlayer.h"
#include "support/NoDialogs.h"
#include "support/PdfPrinter.h"
#include "support/RecordingView.h"
#include "support/Wav.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace bench {

// The gaps between a timer's timeouts from now on: the longest, and how many there were.
struct TickGaps {
    double longestMs = 0;
    int ticks = 0;

    void watch(QTimer *timer)
    {
        clock_.start();
        QObject::connect(timer, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0)
                longestMs = std::max(longestMs, (now - last_) / 1e6);
            last_ = now;
            ++ticks;
        });
    }

private:
    QElapsedTimer clock_;
    qint64 last_ = -1;
};

// Runs the event loop for the given time.
inline void runFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace bench
