#pragma once
// The position the player reports, from the engine's own reads and the time between them.
//
// Reading the engine's position is a round trip to its thread, so between reads the position is
// carried forward by the clock while the media plays steadily. And the engine's position is the
// decoded position less the audio still buffered for the output, which reads wrong around jumps;
// the clock reports what is heard instead. Positions are media seconds: played at another speed,
// the media moves on by that many times the time that passed. Plain C++: the engine is reached only through the
// read function handed in, and the time is given, so every rule can be driven by a table.
#include <cstdint>
#include <functional>
#include <optional>

class PositionClock {
public:
    // What the engine is doing at the moment of a report.
    struct Engine {
        bool steady = false;     // media open and playing: not paused, stopped, buffering or at its end
        double duration = -1;    // < 0: unknown
        bool loop = false;       // the engine's own loop is on, from loopA to loopB
        double loopA = 0, loopB = 0;
        double speed = 1.0;      // media seconds per second of playback
    };
    // One read of the engine's position in seconds; nullopt when it has none to give.
    using Read = std::function<std::optional<double>()>;

    // A position read is reused for this long: the tick and the panel read it several times
    // within one timer event.
    static constexpr std::int64_t kReuseUs = 4000;
    // While carrying, the engine is read again at least this often.
    static constexpr std::int64_t kRereadUs = 200000;
    // Near a jump the engine makes by itself (the loop's end, the file's end) it is read, not
    // carried past the jump: within this many seconds of playback (times the speed in media
    // seconds).
    static constexpr double kJumpGuard = 0.1;
    // A read at the engine's loop end is reported this much short of it, seconds (more than a
    // float's step at the positions of a long recording).
    static constexpr double kAtEnd = 0.002;
    // Seconds: a read this close to a point is on it.
    static constexpr double kOnPoint = 1e-6;
    // Seconds of media the output's buffer and a few ticks hold at the media's own speed (more
    // when it plays faster): how far what is heard may lag the engine's read around a jump.
    static constexpr double kTail = 0.25;
    // Seconds past the loop's end still counted as the loop's pass (slowed down, the stretcher
    // still holds some of it), and before its start a read still counts as there.
    static constexpr double kLoopSlack = 0.05;
    // Seconds: under a landed seek, a read that falls by less than this is the output's latency
    // settling (a stream just opened reads up to 0.1 s short for a while), not a jump.
    static constexpr double kSettlingFall = 0.05;
    // A report older than this (microseconds) tells nothing of what is heard now.
    static constexpr std::int64_t kRecentUs = 1000000;

    // The position to report at nowUs (microseconds on a steady clock). Calls read only when
    // the engine must be asked; nullopt when it could not be and nothing was read before.
    std::optional<double> position(std::int64_t nowUs, const Engine &e, const Read &read);

    // The engine may have moved or stopped its clock (it reported something, or was told
    // something): the next report reads it afresh.
    void forget() { valid_ = false; }
    // A seek was asked for: whatever an earlier seek left to correct is over.
    void seekIssued() { floorActive_ = false; }
    // A seek has landed on target; the engine may read short of it for a while.
    void seekLanded(double target);
    // A new source: nothing of it has been heard yet.
    void newSource();

private:
    bool mayCarry(std::int64_t nowUs, double guess, const Engine &e) const;
    double recentPassEnd(const Engine &e) const;
    double heard(double raw, const Engine &e);
    // The corrections heard() makes, one each: the reported position, or nullopt where the
    // correction does not apply.
    std::optional<double> underLandedSeek(double raw, const Engine &e);
    std::optional<double> loopPassTail(double raw, const Engine &e) const;
    std::optional<double> atLoopEnd(double raw, const Engine &e) const;
    std::optional<double> filePlayTail(double raw, const Engine &e) const;

    // The position last taken (read from the engine, or carried forward from such a read).
    double cache_ = 0;
    bool valid_ = false;
    std::int64_t takenAt_ = -1000000;
    std::int64_t readAt_ = -1000000;   // when the engine itself was last read
    double lastReported_ = 0;
    std::int64_t reportedAt_ = 0;
    std::int64_t now_ = 0;   // the time of the report being made

    // The last report near the end of a pass through the engine's loop, and when.
    double passEnd_ = 0;
    double passEndLoopB_ = 0;
    std::int64_t passEndAt_ = -1;

    // After a seek has landed: reports do not fall below its target.
    bool floorActive_ = false;
    double floor_ = 0;
    double floorRaw_ = 0;   // the engine's last read under the floor

    // The last read was the engine's jump back to its loop's start, not yet heard.
    bool atLoopJump_ = false;
};
