// Ms2t over any 32-bit pattern: NaN and infinities give the placeholder, every other value
// "[-]mm:ss.mmm" (two or more minute digits, seconds below 60) within half a millisecond of it.
#include "FuzzSupport.h"
#include "repeat/Repeat.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

void checkOne(float t)
{
    const QString s = repeat::Ms2t(t);
    const QString detail = QStringLiteral("t=%1 bits=%2 text=\"%3\"")
                               .arg(double(t), 0, 'g', 9)
                               .arg(std::bit_cast<std::uint32_t>(t), 8, 16, QLatin1Char('0'))
                               .arg(s);
    if (!std::isfinite(t)) {
        fuzz::check(s == QLatin1String("--:--.---"), "placeholder for NaN and infinities", detail);
        return;
    }
    qsizetype i = 0;
    const bool neg = s.startsWith(QLatin1Char('-'));
    if (neg)
        ++i;
    const qsizetype minStart = i;
    while (i < s.size() && isDigit(s.at(i)))
        ++i;
    const qsizetype minDigits = i - minStart;
    fuzz::check(minDigits >= 2, "at least two minute digits", detail);
    fuzz::check(minDigits == 2 || s.at(minStart) != QLatin1Char('0'), "no extra leading zero", detail);
    fuzz::check(s.size() - i == 7, "\":ss.mmm\" after the minutes", detail);
    fuzz::check(s.at(i) == QLatin1Char(':') && isDigit(s.at(i + 1)) && isDigit(s.at(i + 2)) &&
                    s.at(i + 3) == QLatin1Char('.') && isDigit(s.at(i + 4)) &&
                    isDigit(s.at(i + 5)) && isDigit(s.at(i + 6)),
                "shape \":ss.mmm\"", detail);
    const int sec = s.mid(i + 1, 2).toInt();
    const int milli = s.mid(i + 4, 3).toInt();
    fuzz::check(sec < 60, "seconds below 60", detail);

    // The value shown, against the value given.
    long double minutes = 0;
    for (qsizetype k = minStart; k < minStart + minDigits; ++k)
        minutes = minutes * 10 + (s.at(k).unicode() - '0');
    const long double shown = minutes * 60 + sec + milli / 1000.0L;
    const long double mag = std::fabs(static_cast<long double>(t));
    // Exact to the rounded millisecond while that fits 63 bits; past 9.2e15 s a float itself is
    // coarser than a minute, and agreement to far better than its precision is asked.
    const long double tolerance = mag < 9.2e15L ? 0.0005L + mag * 1e-18L : mag * 1e-12L;
    fuzz::check(std::fabs(shown - mag) <= tolerance, "value within half a millisecond", detail);
    fuzz::check(neg == (t < 0 && shown > 0), "minus sign exactly for a negative time shown as non-zero",
                detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    std::uint32_t bits;
    std::memcpy(&bits, data, 4);
    const float t = std::bit_cast<float>(bits);
    checkOne(t);
    // The neighbours too: rounding edges (59.9995, 0.0005) sit between adjacent floats.
    checkOne(std::nextafter(t, INFINITY));
    checkOne(std::nextafter(t, -INFINITY));
    return 0;
}
