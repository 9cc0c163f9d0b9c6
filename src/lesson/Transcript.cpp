/*
 * Finds the line heard at a time by binary search on start times, so lines must be sorted by
 * start.
 */
#include "lesson/Transcript.h"

#include <algorithm>

namespace lesson {

std::optional<int> lineAt(const Transcript &lines, double t)
{
    auto after = std::upper_bound(lines.begin(), lines.end(), t,
                                  [](double v, const Line &l) { return v < l.start; });
    if (after == lines.begin())
        return std::nullopt;
    const auto i = int(after - lines.begin()) - 1;
    // The end is exclusive: t = 2.0 on a line spanning [1.0, 2.0) gives nullopt.
    if (t >= lines[size_t(i)].end)
        return std::nullopt;
    return i;
}

} // namespace lesson
