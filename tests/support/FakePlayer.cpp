/*
 * Each command is logged to calls before failSetters is checked, so a failed command is still
 * recorded, while the fake's state changes only on success. Reads drain their queued sequences
 * front first, then keep returning the fixed value.
 */
#include "support/FakePlayer.h"
#include "player/SourceResolver.h"

bool FakePlayer::setURL(const QString &u)
{
    calls << QStringLiteral("url:") + u;
    if (failSetters)
        return false;
    url = u;
    stopAt.reset();   // a stop belongs to the media it was set on
    stopRepeats = 0;
    // Only an absolute path counts as a source file; any other resolution leaves sourceFile()
    // empty.
    source = source::resolve(u);
    if (!source.startsWith(QLatin1Char('/')))
        source.clear();
    // Loading media puts the fake straight into Playing, without a play() call.
    state = PlayStateValue::Playing;
    return true;
}

bool FakePlayer::play()
{
    calls << QStringLiteral("play");
    if (failSetters) return false;
    state = PlayStateValue::Playing;
    return true;
}

bool FakePlayer::pause()
{
    calls << QStringLiteral("pause");
    if (failSetters) return false;
    state = PlayStateValue::Paused;
    return true;
}

bool FakePlayer::stop()
{
    calls << QStringLiteral("stop");
    if (failSetters) return false;
    state = PlayStateValue::Stopped;
    // Stopping also rewinds the position to 0.
    position = 0.0;
    return true;
}

std::optional<double> FakePlayer::currentPosition()
{
    if (!positionSequence.empty()) {
        auto p = positionSequence.front();
        positionSequence.erase(positionSequence.begin());
        return p;
    }
    return position;
}

bool FakePlayer::setCurrentPosition(double s)
{
    // Nine significant digits keep a seek such as 12.345678 exact in calls, where the default
    // precision would round it to six digits.
    calls << QStringLiteral("seek:") + QString::number(s, 'g', 9);
    // seeks records the target even when the seek fails.
    seeks.push_back(s);
    if (failSetters) return false;
    position = s;
    return true;
}

std::optional<int> FakePlayer::playState()
{
    if (!stateSequence.empty()) {
        auto s = stateSequence.front();
        stateSequence.erase(stateSequence.begin());
        return s;
    }
    return state;
}

bool FakePlayer::setPlayCount(int n)
{
    calls << QStringLiteral("playCount:") + QString::number(n);
    if (failSetters) return false;
    playCount = n;
    return true;
}

bool FakePlayer::setStopAt(std::optional<double> e, int repeats, double from)
{
    QString c = QStringLiteral("stopAt:") + (e ? QString::number(*e, 'g', 9) : QStringLiteral("none"));
    // For example, setStopAt(5.5, 2, 1.25) logs "stopAt:5.5x2from1.25"; with repeats 0 it logs
    // only "stopAt:5.5".
    if (e && repeats != 0)
        c += QStringLiteral("x%1from%2").arg(repeats).arg(from, 0, 'g', 9);
    calls << c;
    if (failSetters) return false;
    stopAt = e;
    // Clearing the stop also zeroes its repeats and start point.
    stopRepeats = e ? repeats : 0;
    stopFrom = e ? from : 0;
    return true;
}
