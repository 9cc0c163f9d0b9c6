#pragma once
// What the benchmarks share with each other and with the tests: the stand-ins of tests/support
// that need no test framework.
#include "player/ForwardingPlayer.h"
#include "player/NoPlayer.h"
#include "support/NoDialogs.h"
#include "support/PdfPrinter.h"
#include "support/RecordingView.h"
#include "support/Wav.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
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

// A player an hour long that plays on and on: the window's monitor ticks every 20 ms all along.
class PlayingPlayer : public NoPlayer {
public:
    // The window analyses the file the player was given.
    bool setURL(const QString &url) override
    {
        url_ = QUrl(url).isLocalFile() ? QUrl(url).toLocalFile() : url;
        clock_.start();
        return true;
    }
    QString sourceFile() const override { return url_; }
    // Moving on in real time, as a playing engine's position does: a position that stood still
    // would let the monitor rest, and there would be no ticks to time.
    std::optional<double> currentPosition() override
    {
        return clock_.isValid() ? 1.0 + clock_.nsecsElapsed() / 1e9 : 1.0;
    }
    std::optional<double> duration() override { return 3600.0; }
    std::optional<int> playState() override { return PlayStateValue::Playing; }
    bool setLoop(std::optional<double>, std::optional<double>) override { return true; }

private:
    QString url_;
    QElapsedTimer clock_;
};

// Runs the event loop for the given time.
inline void runFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace bench
