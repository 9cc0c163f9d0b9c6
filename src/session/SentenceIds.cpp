#include "session/SentenceIds.h"

#include <algorithm>

namespace session {

std::vector<int> carryIds(std::span<const repeat::Bounds> old, std::span<const int> oldIds,
                          std::span<const repeat::Bounds> fresh, int &nextId)
{
    auto overlap = [](const repeat::Bounds &a, const repeat::Bounds &b) {
        return std::min(double(a.end), double(b.end)) - std::max(double(a.start), double(b.start));
    };
    // Both lists are in time order: the old sentences a fresh one can overlap start at `from`.
    std::vector<int> best(fresh.size(), -1);
    std::vector<double> bestOverlap(fresh.size(), 0);
    std::size_t from = 0;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        while (from < old.size() && old[from].end <= fresh[i].start)
            ++from;
        for (std::size_t j = from; j < old.size() && old[j].start < fresh[i].end; ++j)
            if (const double o = overlap(old[j], fresh[i]); o > bestOverlap[i])
                best[i] = int(j), bestOverlap[i] = o;
    }
    // An old identity goes to the fresh sentence that overlaps it most.
    std::vector<int> keeper(old.size(), -1);
    for (std::size_t i = 0; i < fresh.size(); ++i)
        if (const int j = best[i]; j >= 0 && (keeper[std::size_t(j)] < 0 || bestOverlap[i] > bestOverlap[std::size_t(keeper[std::size_t(j)])]))
            keeper[std::size_t(j)] = int(i);
    std::vector<int> ids(fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        const int j = best[i];
        ids[i] = j >= 0 && keeper[std::size_t(j)] == int(i) && std::size_t(j) < oldIds.size() ? oldIds[std::size_t(j)] : nextId++;
    }
    return ids;
}

}  // namespace session
