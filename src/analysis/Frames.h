#pragma once
// What the analysis keeps of the sound: per 10 ms of the mono downmix, its peak pair and its
// energy, two bytes in all (an hour is 360 000 frames, about 720 KB).
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace analysis {

constexpr int kFramesPerSecond = 100;
constexpr double kFrameSeconds = 1.0 / kFramesPerSecond;

// Peaks on a 4 dB scale: level 0 is below -60 dBFS, level 15 within 4 dB of full scale. The bar
// is a few pixels high; sixteen steps on a log scale are more than it can show.
constexpr int kPeakLevels = 16;
constexpr double kPeakFloorDb = -60, kPeakStepDb = 4;

// Energy (mean square) in half-dB steps from -120 dBFS: code 0 is digital silence or below.
constexpr double kEnergyFloorDb = -120, kEnergyStepDb = 0.5;

struct Frame {
    std::uint8_t peaks = 0;    // low nibble: level of the highest sample, high nibble: of the lowest
    std::uint8_t energy = 0;   // energyCode of the frame's mean square

    int maxLevel() const { return peaks & 0x0f; }
    int minLevel() const { return peaks >> 4; }
};
static_assert(sizeof(Frame) == 2);

// Level of a sample's magnitude (0..1 is full scale).
inline int peakLevel(float magnitude)
{
    if (!(magnitude > 0))
        return 0;
    const double db = 20 * std::log10(double(magnitude));
    return std::clamp(int(std::floor((db - kPeakFloorDb) / kPeakStepDb)) + 1, 0, kPeakLevels - 1);
}

// The middle of a level's span, in dBFS; level 0 counts as the floor itself.
inline double levelDb(int level) { return level <= 0 ? kPeakFloorDb : kPeakFloorDb + kPeakStepDb * (level - 0.5); }

inline std::uint8_t energyCode(double meanSquare)
{
    if (!(meanSquare > 0))
        return 0;
    const double db = 10 * std::log10(meanSquare);
    return std::uint8_t(std::clamp(std::lround((db - kEnergyFloorDb) / kEnergyStepDb), 0L, 255L));
}

inline double energyDb(std::uint8_t code) { return kEnergyFloorDb + kEnergyStepDb * code; }

}  // namespace analysis
