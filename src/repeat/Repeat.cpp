#include "repeat/Repeat.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace repeat {

QString Ms2t(float t)
{
    if (!std::isfinite(t))
        return QStringLiteral("--:--.---");
    // Whole milliseconds, the third decimal rounded half away from zero. Rounding first lets
    // 59.9996 carry into the minute instead of showing 60 seconds. t * 1000 is exact in double.
    const double ms = std::round(std::fabs(static_cast<double>(t)) * 1000.0);
    QString minutes;
    int secMs;
    if (ms < 9.2e18) {
        // In integers: ms - rem can need more bits than a double has, and a quotient a hair
        // below the whole minute would lose that minute.
        const qint64 whole = static_cast<qint64>(ms);
        secMs = static_cast<int>(whole % 60000);
        minutes = QString::number(whole / 60000);
    } else {
        // Hundreds of millions of years: a float is coarser than a minute there.
        const double rem = std::fmod(ms, 60000.0);   // exact
        secMs = static_cast<int>(rem);
        minutes = QString::number(std::round((ms - rem) / 60000.0), 'f', 0);
    }

    QString s;
    s.reserve(16);
    if (t < 0 && ms > 0)
        s += QLatin1Char('-');
    if (minutes.size() < 2)
        s += QLatin1Char('0');
    s += minutes;
    s += QLatin1Char(':');
    const int sec = secMs / 1000, milli = secMs % 1000;
    s += QLatin1Char(char('0' + sec / 10));
    s += QLatin1Char(char('0' + sec % 10));
    s += QLatin1Char('.');
    s += QLatin1Char(char('0' + milli / 100));
    s += QLatin1Char(char('0' + milli / 10 % 10));
    s += QLatin1Char(char('0' + milli % 10));
    return s;
}

}  // namespace repeat
