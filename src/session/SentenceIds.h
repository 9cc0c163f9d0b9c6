#pragma once
// A sentence keeps its identity while its ends move: the finder refits them as more of the sound
// is known, and a timed transcript's lines are snapped to the sound. What refers to a sentence (the
// drill, the list's selection, a check's note) refers to its identity, not to its place or ends.
#include "repeat/Repeat.h"

#include <span>
#include <vector>

namespace session {

// Identities for a fresh list of sentences: each takes that of the old sentence it overlaps most;
// where two fresh ones overlap the same old one (it was parted), the one that overlaps it more
// keeps it. The others are given new identities from nextId on (which moves on).
std::vector<int> carryIds(std::span<const repeat::Bounds> old, std::span<const int> oldIds,
                          std::span<const repeat::Bounds> fresh, int &nextId);

}  // namespace session
