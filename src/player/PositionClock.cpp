#include "player/PositionClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// A speed the engine could not be playing at counts as its own.
double rate(const PositionClock::Engine &e)
{
    return std::isfinite(e.speed) && e.speed > 0 ? e.speed : 1.0;
}
}  // namespace

std::optional<double> PositionClock::position(std::int64_t nowUs, const Engine &e, const Read &read)
{
    if (!valid_ || nowUs - takenAt_ >= kReuseUs) {
        const double guess = cache_ + rate(e) * static_cast<double>(nowUs - takenAt_) / 1e6;
        if (mayCarry(nowUs, guess, e)) {
            cache_ = guess;
            takenAt_ = nowUs;
        } else if (const std::optional<double> t = read()) {
            cache_ = *t;
            valid_ = true;
            takenAt_ = nowUs;
            readAt_ = nowUs;
            // Right after jumping back to its loop's start the engine reads exactly there until
            // it plays on, while the end of the pass is still heard from the output's buffer.
            // That start is not heard yet: the last position stands, and the next report reads.
            atLoopJump_ = e.loop && !floorActive_ && std::fabs(*t - e.loopA) < kOnPoint &&
                          lastReported_ > e.loopA + kLoopSlack && lastReported_ <= e.loopB + kLoopSlack;
        } else if (!valid_) {
            return std::nullopt;
        }
        // A failed read with an earlier one at hand: that one stands, uncarried.
    }
    now_ = nowUs;
    const double p = heard(cache_, e);
    lastReported_ = p;
    reportedAt_ = nowUs;
    if (e.loop && p >= e.loopB - kTail && p <= e.loopB + kLoopSlack) {
        passEnd_ = p;
        passEndAt_ = nowUs;
        passEndLoopB_ = e.loopB;
    }
    return p;
}

// The end of a pass through the same loop heard within the last second, or -infinity.
double PositionClock::recentPassEnd(const Engine &e) const
{
    if (passEndAt_ < 0 || passEndLoopB_ != e.loopB || now_ - passEndAt_ > kRecentUs)
        return -std::numeric_limits<double>::infinity();
    return passEnd_;
}

void PositionClock::seekLanded(double target)
{
    passEndAt_ = -1;
    floorActive_ = true;
    floor_ = target;
    floorRaw_ = std::numeric_limits<double>::lowest();
    lastReported_ = target;
    reportedAt_ = now_;
}

void PositionClock::newSource()
{
    passEndAt_ = -1;
    floorActive_ = false;
    lastReported_ = 0;
}

// Carrying forward is only as good as the last read: it needs a recent one, steady playback,
// no correction under way, and no jump of the engine's own between the read and now.
bool PositionClock::mayCarry(std::int64_t nowUs, double guess, const Engine &e) const
{
    if (!valid_ || nowUs - readAt_ >= kRereadUs || !e.steady || floorActive_ || atLoopJump_)
        return false;
    if (guess < 0)
        return false;
    const double guard = kJumpGuard * rate(e);
    if (e.loop && (guess < e.loopA || guess >= e.loopB - guard))
        return false;
    return e.duration <= 0 || guess < e.duration - guard;
}

// Around jumps the engine's position goes wrong: after a seek made while paused it stays short
// of the target by the output's buffer until playback resumes, and after a jump the engine makes
// itself (its loop, the next play of the file) the old pass's buffered tail still plays on
// gaplessly while the engine already counts from the new start, reading below it (negative at
// the start of the file). Report what is heard instead.
double PositionClock::heard(double raw, const Engine &e)
{
    double p = raw;
    if (const auto floor = underLandedSeek(raw, e))
        p = *floor;
    else if (atLoopJump_)
        p = lastReported_;
    else if (const auto tail = loopPassTail(raw, e))
        p = *tail;
    else if (const auto end = atLoopEnd(raw, e))
        p = *end;
    else if (const auto fileTail = filePlayTail(raw, e))
        p = *fileTail;
    if (p < 0)
        p = 0;
    if (e.duration > 0 && p > e.duration)
        p = e.duration;
    return p;
}

namespace {
// How far the last report may lie behind the heard position and still be the tail of the
// previous pass: the output's buffer holds more media when it plays faster.
double tailAt(const PositionClock::Engine &e)
{
    return PositionClock::kTail * std::max(1.0, rate(e));
}
}  // namespace

// Short of a landed seek the engine's reads rise towards it (or hold, while paused): the target
// is reported until they reach it, and the read that reaches it as it is. A read that falls
// further than the output's buffer holds is a jump of the engine's own, and so is any fall with
// the target inside its loop past the start: a target within the buffer of the loop's end is
// looped past before it is heard there, and is never read. A smaller fall is the output's latency
// settling: taken for a jump, it would send playback into a region twice.
std::optional<double> PositionClock::underLandedSeek(double raw, const Engine &e)
{
    if (!floorActive_)
        return std::nullopt;
    const bool fell = raw < floorRaw_ - kSettlingFall;
    if (fell && (raw < floorRaw_ - tailAt(e) || (e.loop && floor_ > e.loopA + kOnPoint))) {
        floorActive_ = false;
        return std::nullopt;
    }
    floorRaw_ = raw;
    if (raw >= floor_ - kOnPoint) {
        floorActive_ = false;   // reached: from here on the engine's reads are what is heard
        return raw;
    }
    return floor_;
}

// Below the loop's start while the end of the previous pass is still heard, which was heard just
// before. A position below the loop's start with no pass heard (the output's buffer of silence
// right after opening) is not the end of one. While the engine makes its jump it may read the
// start point for a moment, before the tail: the end heard a moment ago still counts.
std::optional<double> PositionClock::loopPassTail(double raw, const Engine &e) const
{
    if (!e.loop || raw >= e.loopA - kOnPoint)
        return std::nullopt;
    const double recent = now_ - reportedAt_ <= kRecentUs ? lastReported_ : std::numeric_limits<double>::lowest();
    const double length = e.loopB - e.loopA;
    if (recent < e.loopA - kOnPoint || recent > e.loopB + kLoopSlack ||
        std::max(recent, recentPassEnd(e)) < raw + length - tailAt(e))
        return std::nullopt;
    return std::clamp(raw + length, e.loopA, e.loopB - kOnPoint);
}

// At the loop's end the engine jumps back by itself. Slowed down, it reads its end point (or a
// little past it: the stretcher still holds some of the pass) for a while before the jump: that
// is the pass's last moment, reported just short of the end point, where nothing takes it for
// playback that has left the loop.
std::optional<double> PositionClock::atLoopEnd(double raw, const Engine &e) const
{
    if (!e.loop || raw < e.loopB - kAtEnd || raw > e.loopB + tailAt(e))
        return std::nullopt;
    return e.loopB - kAtEnd;
}

// Negative while the end of the previous play of the file is heard, which was heard just before.
// At the very start the output's buffer of silence makes the position negative too; that is the
// start.
std::optional<double> PositionClock::filePlayTail(double raw, const Engine &e) const
{
    if (raw >= 0 || e.duration <= 0 || lastReported_ < raw + e.duration - tailAt(e))
        return std::nullopt;
    return std::max(0.0, std::min(raw + e.duration, e.duration - kOnPoint));
}
