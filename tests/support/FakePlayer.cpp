#include "support/FakePlayer.h"
#include "player/SourceResolver.h"

bool FakePlayer::setURL(const QString &u)
{
    calls << QStringLiteral("url:") + u;
    if (failSetters)
        return false;
    url = u;
    source = source::resolve(u);
    if (!source.startsWith(QLatin1Char('/')))
        source.clear();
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
    calls << QStringLiteral("seek:") + QString::number(s, 'g', 9);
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
