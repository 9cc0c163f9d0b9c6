#pragma once
// The seeks asked of the engine and not yet finished. The engine's position lags a seek, and the
// program expects a position it sets to be read back at once: while a seek is on its way the
// player reports its target. Only the latest seek counts; an older one's answer is ignored.
// Plain C++: the player hands in what the engine answers.
#include <cstdint>
#include <optional>

class SeekTracker {
public:
    // A seek to target is to be sent now, with the returned id as its reply's id.
    std::uint64_t issue(double target);
    // A seek to target waits until the media is open (the engine refuses seeks before).
    void deferUntilOpen(double target);
    // The media is open: the deferred seek's target, to be issued now, if there is one.
    std::optional<double> takeDeferred();
    // The engine answered the command with this id: accepted, or refused (the position then
    // stays where the engine is).
    void replied(std::uint64_t id, bool accepted);
    // The engine restarted playback after a seek. True when that was the latest seek landing:
    // from now on the engine's position is the truth.
    bool restarted();
    // The seek could not be sent, or the media went away: nothing is on its way.
    void drop();

    bool pending() const { return pending_; }
    double target() const { return target_; }
    // Whether an id is one of ours (seek replies have ids of their own range).
    static bool isSeekReply(std::uint64_t id) { return id >= kFirstId; }

private:
    static constexpr std::uint64_t kFirstId = 1000;
    bool pending_ = false;
    bool accepted_ = false;   // the engine accepted the latest seek command
    bool deferred_ = false;
    double target_ = 0;
    std::uint64_t id_ = kFirstId - 1;
};
