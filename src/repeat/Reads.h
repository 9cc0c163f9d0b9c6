#pragma once
// Player reads as the repeat engine takes them: a value that is not a finite number a float
// can hold counts as a failed read, so garbage never lands in the region.
#include "player/Player.h"
#include <cfloat>
#include <cmath>
#include <optional>

namespace repeat::detail {

inline std::optional<double> usable(std::optional<double> v)
{
    if (v && std::isfinite(*v) && std::fabs(*v) <= FLT_MAX)
        return v;
    return std::nullopt;
}

inline std::optional<double> readPosition(Player &mp) { return usable(mp.currentPosition()); }
inline std::optional<double> readDuration(Player &mp) { return usable(mp.duration()); }

}  // namespace repeat::detail
