// The position the player reports: when the engine is read, how the position is carried
// between reads, and the heard-position corrections around jumps. Each case is a script of
// reports at given times, with what the engine says when it is read.
#include "player/PositionClock.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using Engine = PositionClock::Engine;

// The fields in the order the cases fill them: whether the engine plays, the media's length in
// seconds (-1 where it is unknown), whether it loops, the loop's start and end, and a speed where
// one is given.
const Engine playing{true, 3.0, false, 0, 0};
const Engine paused{false, 3.0, false, 0, 0};
// Reads between 1.0 and 1.5 fall inside this loop, so its cases test both the jump back to 1.0 and
// the tail of the pass still heard after it.
const Engine looping{true, 3.0, true, 1.0, 1.5};   // the engine's loop from 1.0 to 1.5 s
const Engine slow{true, 3.0, false, 0, 0, 0.5};    // played at half speed
const Engine fast{true, 3.0, false, 0, 0, 1.5};
const Engine slowLooping{true, 3.0, true, 1.0, 1.5, 0.5};
const Engine fastLooping{true, 3.0, true, 1.0, 1.5, 1.5};

// Only Report asks the clock for a position and checks the answer; the other ops are calls that
// change what the clock remembers before the next report.
enum class Op { Report, Forget, SeekIssued, SeekLanded, NewSource };

// One line of a case's script: a report at a time with an engine state, or one of the other ops.
struct Step {
    Op op;
    double atMs = 0;
    Engine e{};
    // For an op step this holds the op's value, and only SeekLanded uses it, as the seek's target.
    std::optional<double> engineSays;   // what a read of the engine returns
    bool reads = false;                 // whether the engine must be read
    std::optional<double> expect;       // what is reported
};

// When no read is expected, engineSays is dropped to nullopt, so a read that happens anyway
// returns nothing and the read count in run still flags it.
Step report(double atMs, const Engine &e, bool reads, std::optional<double> expect,
            std::optional<double> engineSays = std::nullopt)
{
    return {Op::Report, atMs, e, reads ? engineSays : std::nullopt, reads, expect};
}
// A report that must read the engine; engineSays may be nullopt to stand for a read that fails.
Step read(double atMs, const Engine &e, std::optional<double> engineSays, std::optional<double> expect)
{
    return {Op::Report, atMs, e, engineSays, true, expect};
}
// A report answered from the clock's own carrying, with no read of the engine allowed.
Step carried(double atMs, const Engine &e, double expect) { return report(atMs, e, false, expect); }
// The value goes into engineSays because SeekLanded takes its target from there; the other ops
// ignore it.
Step op(Op o, double value = 0) { return {o, 0, {}, value, false, std::nullopt}; }

// A named script; its name is traced so a failure says which case broke.
struct Case {
    const char *what;
    std::vector<Step> steps;
};

// Plays each case's script on a fresh clock.
void run(const std::vector<Case> &cases)
{
    // Each case gets a new clock, so forget, seek and loop state never leak from one script into
    // the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PositionClock clock;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step &s = c.steps[i];
            // Traces the step's index, since several steps in a script often expect the same
            // value.
            SCOPED_TRACE("step " + std::to_string(i));
            switch (s.op) {
            // These ops skip the read count and value checks, which only apply to a report.
            case Op::Forget: clock.forget(); continue;
            case Op::SeekIssued: clock.seekIssued(); continue;
            case Op::SeekLanded: clock.seekLanded(*s.engineSays); continue;
            case Op::NewSource: clock.newSource(); continue;
            case Op::Report: break;
            }
            // Counts calls to the read callback, to check when the clock goes to the engine.
            int reads = 0;
            // The step's milliseconds are passed as whole microseconds, so 199 ms becomes 199000;
            // the callback is the clock's only way to learn the engine's position.
            const auto got = clock.position(static_cast<std::int64_t>(s.atMs * 1000), s.e, [&] {
                ++reads;
                return s.engineSays;
            });
            // A report expects exactly one read or none: a second read in one report fails as well
            // as a missing one.
            EXPECT_EQ(reads, s.reads ? 1 : 0);
            // Both must agree on having a value, so "nothing to report" is checked as strictly as
            // a number is.
            ASSERT_EQ(got.has_value(), s.expect.has_value());
            if (got)
                EXPECT_NEAR(*got, *s.expect, 1e-9);
        }
    }
}

// Worked case: read 0.5 at 0 ms, then 50 ms at the normal rate carries to 0.55; at 204 ms more
// than 200 ms have passed since the read, so the engine is read again.
TEST(PositionClock, CarriesBetweenReadsAndReadsOnlyWhenItMust)
{
    run({
        {"steady playback is carried by the clock, and read again every 200 ms",
         {read(0, playing, 0.5, 0.5), carried(2, playing, 0.5), carried(50, playing, 0.55),
          carried(199, playing, 0.699), read(204, playing, 0.71, 0.71), carried(300, playing, 0.806)}},
        {"while paused each report past the reuse time is a read",
         {read(0, paused, 1.0, 1.0), carried(3.9, paused, 1.0), read(10, paused, 1.0, 1.0),
          read(20, paused, 1.0, 1.0)}},
        {"a forgotten position is read afresh, even within the reuse time",
         {read(0, playing, 0.5, 0.5), op(Op::Forget), read(1, playing, 0.8, 0.8), carried(2, playing, 0.8)}},
        {"not carried to the loop's end: the engine jumps there by itself",
         {read(0, looping, 1.3, 1.3), carried(50, looping, 1.35), read(110, looping, 1.41, 1.41)}},
        {"not carried below the loop's start",
         {read(0, looping, 0.5, 0.5), read(50, looping, 0.55, 0.55)}},
        {"not carried to the file's end",
         {read(0, playing, 2.85, 2.85), carried(40, playing, 2.89), read(60, playing, 2.91, 2.91)}},
        {"not carried from a negative position",
         {read(0, playing, -0.05, 0.0), read(10, playing, -0.04, 0.0)}},
        {"no read ever: nothing to report; a failed read keeps the last, uncarried",
         {read(0, playing, std::nullopt, std::nullopt), read(10, playing, 0.4, 0.4),
          read(260, playing, std::nullopt, 0.4), read(262, playing, std::nullopt, 0.4)}},
        {"with the length unknown, only the lower bound holds",
         {read(0, Engine{true, -1, false, 0, 0}, 7.5, 7.5), carried(100, Engine{true, -1, false, 0, 0}, 7.6)}},
    });
}

// Worked case: after a seek lands at 2.0, the engine reading 1.9 or 1.95 still reports 2.0; once
// it reads 2.0 the floor ends and carrying resumes, giving 2.01 after 10 ms.
TEST(PositionClock, ReportsALandedSeeksTargetUntilTheEngineReachesIt)
{
    run({
        {"a landed seek is a floor until the engine reaches it, and nothing is carried meanwhile",
         {op(Op::SeekLanded, 2.0), read(0, paused, 1.9, 2.0), read(10, playing, 1.95, 2.0),
          read(20, playing, 2.0, 2.0), carried(30, playing, 2.01)}},
        {"a seek landed within the output's buffer of the loop's end: the engine loops before it is "
         "heard there, and what is heard goes on round the loop, not held at the target",
         {op(Op::SeekLanded, 1.45), read(0, looping, 1.3, 1.45), read(10, looping, 1.35, 1.45),
          read(20, looping, 0.96, 1.46), read(30, looping, 0.99, 1.49), carried(40, looping, 1.0)}},
        {"a landed seek, then reads that fall short of it by less than the output's buffer while a fresh "
         "stream's latency settles: still the floor, with the loop's start as the target or with no loop",
         {op(Op::SeekLanded, 1.0), read(0, looping, 0.98, 1.0), read(10, looping, 0.9, 1.0),
          read(20, looping, 0.95, 1.0), read(30, looping, 1.0, 1.0), op(Op::SeekLanded, 2.0),
          read(40, playing, 1.99, 2.0), read(50, playing, 1.88, 2.0), read(60, playing, 2.0, 2.0)}},
        {"a landed seek, then a fall past the output's buffer: a jump of the engine's own (the file looped)",
         {op(Op::SeekLanded, 2.9), read(0, playing, 2.8, 2.9), read(10, playing, 0.02, 0.02)}},
        {"a new seek ends the floor of the last",
         {op(Op::SeekLanded, 2.0), op(Op::SeekIssued), read(0, paused, 1.5, 1.5)}},
        {"where a seek landed counts as heard: no pass's end is taken from before it",
         {read(0, looping, 1.45, 1.45), op(Op::SeekLanded, 0.2), op(Op::SeekIssued), read(10, looping, 0.8, 0.8)}},
        {"a new source ends the floor",
         {op(Op::SeekLanded, 2.0), op(Op::NewSource), read(0, paused, 1.5, 1.5)}},
    });
}

// Worked case: heard last at 1.45, the engine then reads 0.97, 0.03 below the loop's start, so the
// clock reports 0.03 before the loop's end, 1.5 - 0.03 = 1.47; at 1.02 the new pass is reported as
// read.
TEST(PositionClock, HearsTheTailOfTheLoopsLastPassAfterTheEnginesJump)
{
    run({
        {"the loop's pass: the old pass's tail is still heard after the engine's jump",
         {read(0, looping, 1.45, 1.45), op(Op::Forget), read(10, looping, 0.97, 1.47),
          read(20, looping, 1.02, 1.02)}},
        {"the engine reads exactly the loop's start as it jumps back, while the end of the pass is "
         "still heard: held, not carried from there, and the tail read next goes on from it",
         {read(0, looping, 1.2, 1.2), op(Op::Forget), read(10, looping, 1.0, 1.2), carried(12, looping, 1.2),
          read(15, looping, 0.72, 1.22), read(30, looping, 0.75, 1.25)}},
        {"the loop's pass: a read far below the loop's start is taken as the start",
         {read(0, looping, 1.45, 1.45), op(Op::Forget), read(10, looping, 0.4, 1.0)}},
        {"below the loop's start with no pass heard (just opened) is not a pass's end",
         {op(Op::NewSource), read(0, looping, 0.9, 0.9)}},
        {"below the loop's start after a pass not heard to its end",
         {read(0, looping, 1.1, 1.1), op(Op::Forget), read(10, looping, 0.95, 0.95)}},
        {"below the loop's start, last heard well past its end (the loop set from there)",
         {read(0, playing, 2.0, 2.0), op(Op::Forget), read(10, looping, 0.9, 0.9)}},
        {"at half speed the old pass's tail holds less media, and is heard as such",
         {read(0, slowLooping, 1.45, 1.45), op(Op::Forget), read(20, slowLooping, 0.985, 1.485),
          carried(60, slowLooping, 1.005)}},
        {"the engine reads its start point for a moment as it jumps: the tail after it is still the tail",
         {read(0, slowLooping, 1.45, 1.45), op(Op::Forget), read(10, slowLooping, 1.0, 1.45), op(Op::Forget),
          read(20, slowLooping, 0.95, 1.45), op(Op::Forget), read(30, slowLooping, 1.01, 1.01)}},
        {"a pass's end heard over a second before is no reason to take a position for its tail",
         {read(0, slowLooping, 1.45, 1.45), op(Op::Forget), read(10, slowLooping, 1.0, 1.45), op(Op::Forget),
          read(1500, slowLooping, 0.9, 0.9)}},
    });
}

// A read at or just past the loop's end, 1.5 or 1.53, is reported 2 ms short of it, 1.498, so the
// position never shows the end before the jump.
TEST(PositionClock, ReportsTheEngineAtItsLoopsEndJustShortOfIt)
{
    run({
        {"the engine reading its loop's end point, or a little past it, is the pass's last moment",
         {read(0, slowLooping, 1.5, 1.498), read(10, slowLooping, 1.53, 1.498), read(20, slowLooping, 1.005, 1.005)}},
        {"playback far past the loop's end (the loop set from there) is where it is",
         {read(0, slowLooping, 2.0, 2.0), read(10, looping, 1.8, 1.8)}},
    });
}

// Worked case: after 2.95 was heard, the engine reading -0.04 is taken as 0.04 before the file's
// end, 3.0 - 0.04 = 2.96; a negative read after a new source is reported as 0.0 instead.
TEST(PositionClock, HearsTheTailOfTheFilesLastPlayAfterItStartsAgain)
{
    run({
        {"the next play of the file: its end is still heard while the engine reads negative",
         {read(0, playing, 2.95, 2.95), op(Op::Forget), read(10, playing, -0.04, 2.96),
          read(20, playing, 0.01, 0.01)}},
        {"negative at the very start is the start",
         {op(Op::NewSource), read(0, playing, -0.05, 0.0)}},
        {"never past the media's length",
         {read(0, paused, 3.2, 3.0)}},
    });
}

// Carrying multiplies elapsed time by the speed: 100 ms at half speed adds 0.05 (0.5 to 0.55), at
// 1.5 it adds 0.15 (0.5 to 0.65), and a speed of 0 carries as at the normal rate.
TEST(PositionClock, CarriesAtThePlaybackSpeed)
{
    run({
        {"at half speed the media moves on at half the rate of the clock",
         {read(0, slow, 0.5, 0.5), carried(100, slow, 0.55), carried(199, slow, 0.5995),
          read(204, slow, 0.6, 0.6), carried(304, slow, 0.65)}},
        {"at 1.5 times the media moves on at 1.5 times the rate",
         {read(0, fast, 0.5, 0.5), carried(100, fast, 0.65), carried(199, fast, 0.7985)}},
        {"a speed that cannot be counts as the media's own",
         {read(0, Engine{true, 3.0, false, 0, 0, 0.0}, 0.5, 0.5), carried(100, Engine{true, 3.0, false, 0, 0, 0.0}, 0.6)}},
        {"at half speed the clock carries closer to the loop's end: the same time before the jump",
         {read(0, slowLooping, 1.3, 1.3), carried(150, slowLooping, 1.375), carried(190, slowLooping, 1.395)}},
        {"at 1.5 times it stops carrying further from the loop's end",
         {read(0, fastLooping, 1.3, 1.3), carried(30, fastLooping, 1.345), read(40, fastLooping, 1.36, 1.36)}},
        {"at half speed, not carried to the file's end",
         {read(0, slow, 2.9, 2.9), carried(80, slow, 2.94), read(120, slow, 2.96, 2.96)}},
        {"at 1.5 times the last pass was heard further back, and its tail is still the tail",
         {read(0, fastLooping, 1.2, 1.2), op(Op::Forget), read(180, fastLooping, 0.98, 1.48),
          carried(200, fastLooping, 1.01)}},
    });
}

}  // namespace
