#include "player/Speed.h"

#include <algorithm>
#include <cmath>

namespace speed {

int snap(int hundredths)
{
    const int clamped = std::clamp(hundredths, kMin, kMax);
    return kMin + (clamped - kMin + kStep / 2) / kStep * kStep;
}

int step(int hundredths, int steps)
{
    // Far outside the range a step count cannot overflow: both ends hold it.
    steps = std::clamp(steps, -kCount, kCount);
    return snap(snap(hundredths) + steps * kStep);
}

QString label(int hundredths)
{
    return QString::number(factor(snap(hundredths)), 'f', 2) + QChar(0x00D7);
}

QByteArray compose(int hundredths)
{
    return QByteArray::number(factor(snap(hundredths)), 'f', 2) + '\n';
}

std::optional<int> parse(QByteArrayView text)
{
    const QByteArray t = text.toByteArray().trimmed();
    // A plain decimal number: no sign, exponent, "nan" or "inf", nothing after it.
    if (t.isEmpty() || t.size() > 16)
        return std::nullopt;
    int dots = 0;
    for (const char c : t) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return std::nullopt;
    }
    if (dots > 1 || t == ".")
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    const double h = v * 100.0;
    if (h < kMin - 1e-6 || h > kMax + 1e-6)
        return std::nullopt;
    return snap(static_cast<int>(std::lround(h)));
}

}  // namespace speed
