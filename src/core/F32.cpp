#include "core/F32.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace core {

float f32(double v)
{
    // A plain cast of an out-of-range double is undefined; saturate to infinity instead.
    if (std::isnan(v))
        return std::numeric_limits<float>::quiet_NaN();
    if (v > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (v < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

}  // namespace core
