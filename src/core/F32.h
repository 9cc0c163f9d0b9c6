#pragma once
// Region values are stored as 32-bit floats. Arithmetic is done in double; every stored value,
// and every computed side of a comparison, goes through f32().

namespace core {

// Rounds to float; out-of-range values saturate to infinity instead of being undefined.
float f32(double v);

}  // namespace core
