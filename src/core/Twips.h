#pragma once
// Geometry stays in twips in the code; this is the one place that turns it into pixels.
#include <cmath>

namespace twips {
constexpr double PerPixelAt96 = 15.0;

inline int toPx(double tw, double dpi = 96.0)
{
    return static_cast<int>(std::lround(tw / PerPixelAt96 * dpi / 96.0));
}
inline double fromPx(double px, double dpi = 96.0)
{
    return px * PerPixelAt96 * 96.0 / dpi;
}
}
