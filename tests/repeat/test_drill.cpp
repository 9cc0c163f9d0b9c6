// The sentence drill over the stand-in player, with time moved by hand: what it asks of the
// player, and when.
#include "repeat/Drill.h"
#include "repeat/QStringPrinter.h"
#include "repeat/RegionState.h"
#include "support/FakePlayer.h"
#include "support/RecordingView.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace PlayStateValue;
using repeat::Bounds;
using repeat::Drill;
using repeat::DrillGap;

namespace {

struct ManualTimer : repeat::DrillTimer {
    double now = 0;
    std::optional<double> due;
    double nowMs() override { return now; }
    void wakeAfter(double ms) override { due = now + ms; }
    void cancel() override { due.reset(); }
};

struct Call {
    double t;
    QString what;   // "play", "pause", "seek:<t>"
};

// A drill over three sentences of 1 s, 0.5 s and 1 s, the media paused at its start.
struct Rig {
    std::vector<Bounds> sentences{{1.0f, 2.0f}, {3.0f, 3.5f}, {5.0f, 6.0f}};
    Form1State st = region(0, 59.97f, 60);
    FakePlayer mp;
    repeat::EngineLoop loop;
    ManualTimer timer;
    Drill drill{st, mp, loop, timer, [this] { return std::span<const Bounds>(sentences); }};
    std::vector<Call> calls;
    qsizetype seen = 0;

    Rig(int passes = 3, DrillGap gap = DrillGap::Once, double speed = 1.0)
    {
        mp.url = QStringLiteral("file:///lesson.wav");
        mp.state = Paused;
        mp.dur = 60.0;
        mp.spd = speed;
        drill.choices = {passes, gap};
    }

    // The player's calls since the last look, stamped with the time.
    void note()
    {
        for (; seen < mp.calls.size(); ++seen)
            calls.push_back({timer.now, mp.calls[seen]});
    }
    // Wake-ups as they fall due, up to `until` ms.
    void runUntil(double until)
    {
        note();
        while (timer.due && *timer.due <= until) {
            timer.now = *timer.due;
            timer.due.reset();
            drill.wake();
            note();
        }
        timer.now = std::max(timer.now, until);
    }
    void runToEnd() { runUntil(1e9); }
    QStringList whats() const
    {
        QStringList w;
        for (const Call &c : calls)
            w << c.what;
        return w;
    }
};

QString seek(float t) { return QStringLiteral("seek:") + QString::number(double(t), 'g', 9); }
QString stopAt(float t) { return QStringLiteral("stopAt:") + QString::number(double(t), 'g', 9); }

// A stretch of the media heard: from..to (seconds), heard from atMs until untilMs.
struct Heard {
    double from, to, atMs, untilMs;
};

// What the learner hears from the player's calls, played as the engine plays them: on from where
// it was sought, up to the stop, back to the stop's start as many times as it repeats, silent at
// the stop until a seek; cut by a pause or a seek.
std::vector<Heard> hear(const std::vector<Call> &calls, double speed, double untilMs)
{
    std::vector<Heard> out;
    double pos = 0, since = 0, from = 0;
    bool playing = false;
    std::optional<double> stop;
    int repeats = 0;
    const auto upTo = [&](double t) {
        for (double at = since; playing && at < t && !(stop && pos >= *stop);) {
            const double to = stop ? *stop : 1e9;
            const double endMs = at + (to - pos) / speed * 1000;
            if (endMs > t) {
                out.push_back({pos, pos + (t - at) * speed / 1000, at, t});
                pos += (t - at) * speed / 1000;
                break;
            }
            out.push_back({pos, to, at, endMs});
            at = endMs;
            pos = to;
            if (repeats != 0) {
                repeats -= repeats > 0;
                pos = from;
            }
        }
        since = t;
    };
    for (const Call &c : calls) {
        upTo(c.t);
        if (c.what == QLatin1String("play")) {
            playing = true;
        } else if (c.what == QLatin1String("pause")) {
            playing = false;
        } else if (c.what.startsWith(QLatin1String("seek:"))) {
            pos = c.what.mid(5).toDouble();
        } else if (c.what == QLatin1String("stopAt:none")) {
            stop.reset();
        } else if (c.what.startsWith(QLatin1String("stopAt:"))) {
            const QStringList f = c.what.mid(7).split(QRegularExpression(QStringLiteral("x|from")));
            stop = f[0].toDouble();
            repeats = f.size() > 2 ? f[1].toInt() : 0;
            from = f.size() > 2 ? f[2].toDouble() : 0;
        }
    }
    upTo(untilMs);
    // A call that did not move playback (a new stop ahead) leaves one stretch, not two.
    std::vector<Heard> merged;
    for (const Heard &h : out) {
        if (!merged.empty() && merged.back().to == h.from && merged.back().untilMs == h.atMs)
            merged.back().to = h.to, merged.back().untilMs = h.untilMs;
        else
            merged.push_back(h);
    }
    return merged;
}

}  // namespace

TEST(Drill, OnePassEachWithItsOwnLengthAsGap)
{
    Rig r(1, DrillGap::Once);
    ASSERT_TRUE(r.drill.start());
    EXPECT_EQ(r.drill.statusText(), QStringLiteral("第 1/1 遍 · 第 1/3 句"));
    r.runToEnd();
    // The player stops the sound on each sentence's end; the pause and the next seek follow it.
    const QStringList want = {
        "0 stopAt:2", "0 seek:1", "100 play", "1125 pause", "1125 stopAt:3.5", "1125 seek:3", "2100 play",
        "2625 pause", "2625 stopAt:6", "2625 seek:5", "3100 play", "4125 pause", "4125 stopAt:none"};
    QStringList got;
    for (const Call &c : r.calls)
        got << QString::number(c.t, 'f', 0) + QLatin1Char(' ') + c.what;
    EXPECT_EQ(got, want);
    // Ends after the last sentence, paused there, the region on it and the monitor looping again.
    EXPECT_FALSE(r.drill.active());
    EXPECT_EQ(r.mp.state, Paused);
    EXPECT_EQ(r.st.StartPos, 5.0f);
    EXPECT_EQ(r.st.EndPos, 6.0f);
    EXPECT_FALSE(r.loop.suspended);
}

// Every choice of passes and gap, at the media's speed and slower, as the learner hears it: each
// pass is the whole sentence from its first sample to its last, each sentence gets its passes in
// order, and between them lies the gap in real time (none within a sentence's passes with no gap,
// where the player goes back by itself; a few ms before the next sentence).
TEST(Drill, PassesAndGapsForEveryChoice)
{
    for (const double speed : {1.0, 0.7}) {
        for (const int passes : {1, 3, 0}) {
            for (const DrillGap gap : repeat::kDrillGaps) {
                SCOPED_TRACE(testing::Message() << "speed " << speed << ", passes " << passes << ", gap "
                                                << repeat::gapLabel(gap).toStdString());
                Rig r(passes, gap, speed);
                ASSERT_TRUE(r.drill.start());
                // Endless: ten passes are enough to see it never leave the first sentence.
                const double until = passes ? 1e6 : 10 * (1000 / speed + repeat::gapMs(gap, 1000 / speed)) + 200;
                r.runUntil(until);
                std::vector<Heard> heard = hear(r.calls, speed, until);
                if (!passes && !heard.empty())
                    heard.pop_back();   // cut off by the test mid-pass
                std::vector<int> perSentence(r.sentences.size());
                for (std::size_t k = 0; k < heard.size(); ++k) {
                    const Heard &h = heard[k];
                    int i = 0;
                    while (i < int(r.sentences.size()) && r.sentences[std::size_t(i)].start != h.from)
                        ++i;
                    ASSERT_LT(i, int(r.sentences.size())) << "heard from " << h.from;
                    ++perSentence[std::size_t(i)];
                    const Bounds b = r.sentences[std::size_t(i)];
                    EXPECT_EQ(h.to, double(b.end)) << "pass " << k;
                    if (k == 0) {
                        EXPECT_EQ(h.atMs, Drill::kLeadInMs);
                        continue;
                    }
                    const Heard &p = heard[k - 1];
                    const bool sameSentence = p.from == h.from;
                    const double want = gap != DrillGap::None ? repeat::gapMs(gap, (p.to - p.from) / speed * 1000)
                                        : sameSentence        ? 0
                                                              : Drill::kStraightOnMs;
                    EXPECT_NEAR(h.atMs - p.untilMs, want, 1e-6) << "pass " << k;
                }
                if (passes) {
                    EXPECT_EQ(perSentence, std::vector<int>(3, passes));
                    EXPECT_FALSE(r.drill.active());
                    EXPECT_EQ(r.mp.state, Paused);
                    EXPECT_EQ(r.mp.stopAt, std::nullopt);
                } else {
                    EXPECT_GE(perSentence[0], 10);
                    EXPECT_EQ(perSentence[1], 0);
                    EXPECT_TRUE(r.drill.active());
                }
            }
        }
    }
}

// The choices changed in the panel during the first pass, seen by the next tick: every pass is
// still heard whole and none is left silent. The player that goes back by itself is told to stop
// when a gap or fewer passes are chosen; more passes are told it when its own run out.
TEST(Drill, ChoicesChangedDuringAPass)
{
    const struct {
        const char *what;
        repeat::DrillChoices from, to;
        std::vector<int> passes;   // heard of each sentence
    } cases[] = {
        {"no gap, then a gap", {3, DrillGap::None}, {3, DrillGap::Once}, {3, 3, 3}},
        {"no gap, fewer passes", {3, DrillGap::None}, {1, DrillGap::None}, {1, 1, 1}},
        {"a gap, then none", {3, DrillGap::Once}, {3, DrillGap::None}, {3, 3, 3}},
        {"no gap, more passes", {3, DrillGap::None}, {5, DrillGap::None}, {5, 5, 5}},
        {"no gap, endless", {3, DrillGap::None}, {0, DrillGap::None}, {0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Rig r(c.from.passes, c.from.gap);
        ASSERT_TRUE(r.drill.start());
        r.runUntil(400);
        r.drill.choices = c.to;
        r.drill.check();
        const double until = c.to.passes ? 1e6 : 12000;
        r.runUntil(until);
        std::vector<Heard> heard = hear(r.calls, 1.0, until);
        if (!c.to.passes)
            heard.pop_back();   // cut off by the test mid-pass
        std::vector<int> perSentence(r.sentences.size());
        for (const Heard &h : heard) {
            int i = 0;
            while (i < int(r.sentences.size()) && r.sentences[std::size_t(i)].start != h.from)
                ++i;
            ASSERT_LT(i, int(r.sentences.size())) << "heard from " << h.from;
            EXPECT_EQ(h.to, double(r.sentences[std::size_t(i)].end));
            ++perSentence[std::size_t(i)];
        }
        if (c.to.passes) {
            EXPECT_EQ(perSentence, c.passes);
        } else {
            // Endless: still the first sentence, heard all along (no silent pass).
            EXPECT_EQ(perSentence[1], 0);
            EXPECT_GE(perSentence[0], 11);
        }
    }
}

TEST(Drill, StartsOnTheSentenceHeardTheNextInAPauseTheFirstBeforeAny)
{
    const struct {
        double position;
        int want;
    } cases[] = {{0, 0}, {1.5, 0}, {2.5, 1}, {3.2, 1}, {5.0, 2}, {30, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position);
        Rig r;
        r.mp.state = Playing;
        r.mp.position = c.position;
        ASSERT_TRUE(r.drill.start());
        r.note();
        const Bounds b = r.sentences[std::size_t(c.want)];
        EXPECT_EQ(r.whats(), QStringList({"pause", stopAt(b.end), seek(b.start)}));
        EXPECT_EQ(r.st.StartPos, b.start);
        EXPECT_EQ(r.st.EndPos, b.end);
        EXPECT_EQ(r.drill.sentenceIndex(), c.want);
    }
}

TEST(Drill, NothingToDrill)
{
    // No sentences, or only ones too short to be heard: the drill does not start and asks nothing.
    for (const std::vector<Bounds> &list : {std::vector<Bounds>{}, std::vector<Bounds>{{1.0f, 1.04f}, {2.0f, 2.0f}}}) {
        Rig r;
        r.sentences = list;
        EXPECT_FALSE(r.drill.start());
        EXPECT_FALSE(r.drill.active());
        EXPECT_TRUE(r.mp.calls.isEmpty());
        EXPECT_FALSE(r.timer.due);
        EXPECT_TRUE(r.drill.statusText().isEmpty());
    }
    // A short one among others is passed over.
    Rig r(1, DrillGap::None);
    r.sentences = {{0.5f, 0.53f}, {1.0f, 2.0f}, {2.5f, 2.54f}, {3.0f, 3.5f}};
    ASSERT_TRUE(r.drill.start());
    r.runToEnd();
    EXPECT_EQ(r.whats(), QStringList({stopAt(2.0f), seek(1.0f), "play", stopAt(3.5f), seek(3.0f), "play", "pause",
                                      "stopAt:none"}));
}

// The keys while a pass plays (at 500 ms into the second pass of the second sentence) and in the
// gap after it.
TEST(Drill, KeysDuringAPassAndAGap)
{
    enum When { InPass, InGap };
    const struct {
        const char *what;
        When when;
        bool (Drill::*key)();
        QStringList calls;   // asked of the player by the key
        int sentence;        // where the drill is then; -1: it ended
        QString status;
    } cases[] = {
        {"F9 in a pass", InPass, &Drill::next, {"pause", stopAt(6.0f), seek(5.0f)}, 2, "第 1/3 遍 · 第 3/3 句"},
        {"F8 in a pass", InPass, &Drill::previous, {"pause", stopAt(2.0f), seek(1.0f)}, 0, "第 1/3 遍 · 第 1/3 句"},
        {"F12 in a pass", InPass, &Drill::heard, {"pause", stopAt(3.5f), seek(3.0f)}, 1, "第 1/3 遍 · 第 2/3 句"},
        {"F9 in a gap", InGap, &Drill::next, {stopAt(6.0f), seek(5.0f)}, 2, "第 1/3 遍 · 第 3/3 句"},
        {"F8 in a gap", InGap, &Drill::previous, {stopAt(2.0f), seek(1.0f)}, 0, "第 1/3 遍 · 第 1/3 句"},
        {"F12 in a gap", InGap, &Drill::heard, {stopAt(3.5f), seek(3.0f)}, 1, "第 1/3 遍 · 第 2/3 句"},
        {"F5 in a pass: the pass again, count kept", InPass, &Drill::restartPass, {"pause", stopAt(3.5f), seek(3.0f)},
         1, "第 2/3 遍 · 第 2/3 句"},
        {"Ctrl+F7 in a pass: its gap now", InPass, &Drill::endPass, {"pause", stopAt(3.5f), seek(3.0f)}, 1,
         "第 2/3 遍 · 第 2/3 句 · 停顿"},
        {"F4 in a pass", InPass, &Drill::pauseKey, {"pause"}, 1, "第 2/3 遍 · 第 2/3 句 · 已暂停"},
        {"F4 in a gap", InGap, &Drill::pauseKey, {}, 1, "第 2/3 遍 · 第 2/3 句 · 已暂停"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        ASSERT_TRUE(r.drill.start());
        ASSERT_TRUE(r.drill.next());
        // The second sentence: lead-in 100 ms from 0, pass 500 ms, gap 500 ms, second pass.
        r.runUntil(c.when == InPass ? 1200 : 1700);
        ASSERT_EQ(r.drill.inGap(), c.when == InGap);
        r.note();
        const qsizetype before = r.mp.calls.size();
        EXPECT_TRUE((r.drill.*c.key)());
        EXPECT_EQ(r.mp.calls.mid(before), c.calls);
        EXPECT_EQ(r.drill.sentenceIndex(), c.sentence);
        EXPECT_EQ(r.drill.statusText(), c.status);
        EXPECT_EQ(r.st.StartPos, r.sentences[std::size_t(c.sentence)].start);
        EXPECT_EQ(r.st.EndPos, r.sentences[std::size_t(c.sentence)].end);
    }
}

TEST(Drill, F4HoldsWhereItIsAndGoesOnFromThere)
{
    Rig r;
    ASSERT_TRUE(r.drill.start());
    r.runUntil(400);   // 300 ms into the first pass of 1 s
    r.drill.pauseKey();
    EXPECT_FALSE(r.timer.due);   // nothing ticks while held
    r.timer.now = 9400;
    r.drill.pauseKey();
    EXPECT_EQ(r.mp.calls.last(), QStringLiteral("play"));
    ASSERT_TRUE(r.timer.due);
    EXPECT_DOUBLE_EQ(*r.timer.due, 9400 + 700 + Drill::kTailMs);   // the rest of the pass

    // Held in a gap, going on starts the next pass at once.
    r.runUntil(10200);
    ASSERT_TRUE(r.drill.inGap());
    r.drill.pauseKey();
    r.timer.now = 60000;
    r.drill.pauseKey();
    EXPECT_EQ(r.mp.calls.last(), QStringLiteral("play"));
    EXPECT_EQ(r.drill.statusText(), QStringLiteral("第 2/3 遍 · 第 1/3 句"));
    EXPECT_DOUBLE_EQ(*r.timer.due, 60000 + 1000 + Drill::kTailMs + Drill::kReopenMs);

    // After a hold long enough for the player to close its output, the pass is timed from where
    // the player says it is held, if that lies before where the pass had come to, and allowed the
    // output's reopening.
    r.runUntil(60300);
    r.drill.pauseKey();
    r.mp.position = 1.2;   // went on 0.1 s before the 0.3 s heard
    r.timer.now = 100000;
    r.drill.pauseKey();
    EXPECT_DOUBLE_EQ(*r.timer.due, 100000 + 800 + Drill::kTailMs + Drill::kReopenMs);
}

TEST(Drill, EndsWhenTheLearnerTakesOver)
{
    // Ctrl+R (and the region commands, which call the same) while playing and in a gap: nothing
    // more is asked of the player, nothing is left pending, the monitor loops again.
    for (const double at : {400.0, 1200.0}) {
        Rig r;
        r.loop.a = 1.0;   // the region's loop handed over before the drill
        r.loop.b = 1.97;
        ASSERT_TRUE(r.drill.start());
        EXPECT_EQ(r.loop.a, std::nullopt);
        EXPECT_EQ(r.mp.loopA, std::nullopt);
        EXPECT_TRUE(r.loop.suspended);
        r.runUntil(at);
        const auto calls = r.mp.calls.size();
        r.drill.stop();
        EXPECT_FALSE(r.drill.active());
        EXPECT_FALSE(r.timer.due);
        EXPECT_FALSE(r.loop.suspended);
        EXPECT_EQ(r.mp.calls.mid(calls), QStringList{"stopAt:none"});   // plays on past the sentence
        EXPECT_FALSE(r.drill.pauseKey());   // F4 does its usual work again
        EXPECT_FALSE(r.drill.next());
    }
}

// What happens behind the drill's back, seen by the monitor's tick or the drill's own wake-up.
TEST(Drill, WhatOthersDoToPlayback)
{
    const struct {
        const char *what;
        double at;   // ms; 400 in the first pass, 1200 in its gap
        void (*act)(FakePlayer &);
        bool ends;
    } cases[] = {
        {"another file during a gap", 1200, [](FakePlayer &mp) { mp.url = QStringLiteral("file:///other.wav"); }, true},
        {"the media gone during a gap", 1200, [](FakePlayer &mp) { mp.state = Undefined; }, true},
        {"stopped during a gap", 1200, [](FakePlayer &mp) { mp.stop(); }, true},
        {"stopped during a pass", 400, [](FakePlayer &mp) { mp.stop(); }, true},
        {"sought elsewhere during a pass", 400, [](FakePlayer &mp) { mp.position = 30.0; }, true},
        {"sought elsewhere during a gap", 1200, [](FakePlayer &mp) { mp.position = 30.0; }, true},
        {"played during a gap", 1200, [](FakePlayer &mp) { mp.play(); }, true},
        {"the position read fails", 400, [](FakePlayer &mp) { mp.position = std::nullopt; }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        ASSERT_TRUE(r.drill.start());
        r.runUntil(c.at);
        c.act(r.mp);
        const auto calls = r.mp.calls.size();
        r.drill.check();
        r.runUntil(c.at + 2000);
        EXPECT_EQ(r.drill.active(), !c.ends);
        if (c.ends) {
            EXPECT_EQ(r.mp.calls.mid(calls), QStringList{"stopAt:none"});   // no stray seek, no play
            EXPECT_FALSE(r.timer.due);
        }
    }
}

TEST(Drill, AnotherSpeedDuringAPassTimesItsRest)
{
    Rig r;
    ASSERT_TRUE(r.drill.start());
    r.runUntil(600);   // half of the first pass at 1×
    r.mp.spd = 0.5;
    r.drill.check();
    ASSERT_TRUE(r.timer.due);
    EXPECT_DOUBLE_EQ(*r.timer.due, 600 + 1000 + Drill::kTailMs);   // the other 0.5 s of media at 0.5×
    r.runUntil(1700);
    EXPECT_EQ(r.mp.calls.last(), seek(1.0f));
    // The gap follows the pass as it was last heard, 2 s at 0.5×, from where it was due to end.
    EXPECT_DOUBLE_EQ(*r.timer.due, 1600 + 2000);
    EXPECT_TRUE(std::none_of(r.mp.seeks.begin(), r.mp.seeks.end(), [](double s) { return s != 1.0; }));
}

TEST(Drill, LongGapsHoldAgainAndTheMediaEndIsNotReached)
{
    // A 20 s sentence with a gap twice its length: held again every 20 s, so the player never
    // closes its output in the gap.
    Rig r(1, DrillGap::Twice);
    r.sentences = {{10.0f, 30.0f}, {40.0f, 59.99f}};
    ASSERT_TRUE(r.drill.start());
    r.runUntil(20100 + 40000);
    // The last sentence reaches the media's end: its pass stops 50 ms short, where the engine
    // would otherwise start the media over.
    QStringList want = {stopAt(30.0f), seek(10.0f), "play", "pause", "stopAt:59.95", seek(40.0f), "pause", "play"};
    EXPECT_EQ(r.whats(), want);
    EXPECT_DOUBLE_EQ(r.calls[6].t, 20100 + Drill::kTailMs + 20000);
    EXPECT_DOUBLE_EQ(r.calls[7].t, 20100 + 40000);
    ASSERT_TRUE(r.timer.due);
    EXPECT_NEAR(*r.timer.due - r.calls[7].t, 19950 + Drill::kTailMs, 1e-3);
}

TEST(Drill, MonitorLeavesThePassesToTheDrill)
{
    // Playing past the region's end: the monitor would send playback back and hand the engine a
    // loop; while the drill runs it does neither.
    for (const bool suspended : {false, true}) {
        Form1State st = region(1.0f, 2.0f);
        FakePlayer mp;
        mp.state = Playing;
        mp.dur = 60.0;
        mp.position = 2.5;
        RecordingView view;
        repeat::EngineLoop loop;
        loop.suspended = suspended;
        repeat::StatusMemo memo;
        repeat::Tick(st, mp, view, loop, memo);
        EXPECT_EQ(mp.seeks.empty(), suspended);
        EXPECT_EQ(mp.loopA.has_value(), !suspended);
    }
}

TEST(Drill, ChoicesFile)
{
    const struct {
        const char *text;
        repeat::DrillChoices want;
    } cases[] = {
        {"3 1x\n", {3, DrillGap::Once}},
        {"inf 0\n", {0, DrillGap::None}},
        {"9 8s", {9, DrillGap::Sec8}},
        {"  1   0.5x  \r\n", {1, DrillGap::Half}},
        {"0 2x", {3, DrillGap::Twice}},      // no pass count of 0: the default
        {"12 1.5x", {3, DrillGap::OneAndHalf}},
        {"5 9s", {5, DrillGap::Once}},
        {"", {3, DrillGap::Once}},
        {"\xff\xfe garbage", {3, DrillGap::Once}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(repeat::parseDrill(c.text), c.want);
    }
    for (const int passes : {0, 1, 9})
        for (const DrillGap g : repeat::kDrillGaps) {
            const repeat::DrillChoices c{passes, g};
            EXPECT_EQ(repeat::parseDrill(repeat::composeDrill(c)), c);
        }
}
