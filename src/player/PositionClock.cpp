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
            atLoopJump_ = e.loop && !floorActive_ && std::fabs(*t - e.loopA) < 1e-6 &&
                          lastReported_ > e.loopA + 0.05 && lastReported_ <= e.loopB + 0.05;
        } else if (!valid_) {
            return std::nullopt;
        }
        // A failed read with an earlier one at hand: that one stands, uncarried.
    }
    now_ = nowUs;
    const double p = heard(cache_, e);
    lastReported_ = p;
    reportedAt_ = nowUs;
    if (e.loop && p >= e.loopB - 0.25 && p <= e.loopB + 0.05) {
        passEnd_ = p;
        passEndAt_ = nowUs;
        passEndLoopB_ = e.loopB;
    }
    return p;
}

// The end of a pass through the same loop heard within the last second, or -infinity.
double PositionClock::recentPassEnd(const Engine &e) const
{
    if (passEndAt_ < 0 || passEndLoopB_ != e.loopB || now_ - passEndAt_ > 1000000)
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
    constexpr double eps = 1e-6;
    // How far the last report may lie behind the heard position and still be the tail of the
    // previous pass: a few ticks and the output's buffer, which hold more media when it plays
    // faster.
    const double tail = 0.25 * std::max(1.0, rate(e));
    // The last report, if it was made a moment ago: one from over a second before tells nothing
    // of what is heard now.
    const double recent = now_ - reportedAt_ <= 1000000 ? lastReported_ : std::numeric_limits<double>::lowest();
    double p = raw;
    // Short of a landed seek the engine's reads rise towards it (or hold, while paused). A read
    // that falls further than the output's buffer holds is a jump of the engine's own, and so is
    // any fall with the target inside its loop past the start: a target within the buffer of the
    // loop's end is looped past before it is heard there, and is never read. A smaller fall is
    // the engine learning its output's latency (a stream just opened reads up to 0.1 s short for
    // a while): taken for a jump, it would send playback into a region twice.
    if (floorActive_ && raw < floorRaw_ - 0.05 &&
        (raw < floorRaw_ - tail || (e.loop && floor_ > e.loopA + eps)))
        floorActive_ = false;
    if (floorActive_) {
        floorRaw_ = raw;
        if (raw >= floor_ - eps)
            floorActive_ = false;
        else
            p = floor_;
    } else if (atLoopJump_) {
        p = lastReported_;
    } else if (e.loop && raw < e.loopA - eps && recent >= e.loopA - eps && recent <= e.loopB + 0.05
               && std::max(recent, recentPassEnd(e)) >= raw + (e.loopB - e.loopA) - tail) {
        // Still hearing the end of the previous pass through the loop, which was heard just
        // before. A position below the loop's start with no pass heard (the output's buffer of
        // silence right after opening) is not the end of one. While the engine makes its jump
        // it may read the start point for a moment, before the tail: the end heard a moment
        // ago still counts.
        p = std::clamp(raw + (e.loopB - e.loopA), e.loopA, e.loopB - eps);
    } else if (e.loop && raw >= e.loopB - kAtEnd && raw <= e.loopB + tail) {
        // At the loop's end the engine jumps back by itself. Slowed down, it reads its end point
        // (or a little past it: the stretcher still holds some of the pass) for a while before
        // the jump: that is the pass's last moment, reported just short of the end point, where
        // nothing takes it for playback that has left the loop.
        p = e.loopB - kAtEnd;
    } else if (raw < 0 && e.duration > 0 && lastReported_ >= raw + e.duration - tail) {
        // The end of the previous play of the file, heard just before. At the very start the
        // output's buffer of silence makes the position negative too; that is the start.
        p = std::max(0.0, std::min(raw + e.duration, e.duration - eps));
    }
    if (p < 0)
        p = 0;
    if (e.duration > 0 && p > e.duration)
        p = e.duration;
    return p;
}
