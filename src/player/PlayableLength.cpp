#include "player/PlayableLength.h"

#include <cmath>

bool PlayableLength::isCutShort(double stated, double decoded)
{
    return std::isfinite(stated) && std::isfinite(decoded) && decoded > 0 &&
           stated - decoded >= kShortBySeconds && stated - decoded >= kShortByShare * stated;
}

void PlayableLength::setDecodedLength(std::optional<double> seconds)
{
    decoded_ = seconds;
    cutShort_.reset();
    duration();   // the engine may know its length already
}

std::optional<double> PlayableLength::duration()
{
    const std::optional<double> d = mp.duration();
    // A failed read decides nothing: what the last one found stands.
    if (!d)
        return d;
    if (decoded_ && isCutShort(*d, *decoded_))
        cutShort_ = decoded_;
    else
        cutShort_.reset();
    return cutShort_ ? cutShort_ : d;
}

bool PlayableLength::setURL(const QString &url)
{
    decoded_.reset();
    cutShort_.reset();
    return mp.setURL(url);
}
