#include "player/SeekTracker.h"

std::uint64_t SeekTracker::issue(double target)
{
    target_ = target;
    pending_ = true;
    accepted_ = false;
    deferred_ = false;
    return ++id_;
}

void SeekTracker::deferUntilOpen(double target)
{
    target_ = target;
    pending_ = true;
    accepted_ = false;
    deferred_ = true;
}

std::optional<double> SeekTracker::takeDeferred()
{
    if (!deferred_)
        return std::nullopt;
    deferred_ = false;
    return target_;
}

void SeekTracker::replied(std::uint64_t id, bool accepted)
{
    if (id != id_ || !pending_)
        return;   // an older seek, replaced before it was answered
    if (accepted)
        accepted_ = true;
    else
        pending_ = false;
}

bool SeekTracker::restarted()
{
    // A restart before the latest seek was accepted belongs to an earlier one.
    if (!pending_ || !accepted_)
        return false;
    pending_ = false;
    return true;
}

void SeekTracker::drop()
{
    pending_ = false;
    accepted_ = false;
    deferred_ = false;
}
