#pragma once
// The sentence drill: each sentence played N times, the player silent for a gap after every
// pass (to say it aloud or write it down), then on to the next sentence by itself.
//
// A pass is timed from the moment playback goes on: the output is kept running through the gap
// (fed silence), so the sound server takes the media at the same pace as it takes silence. The
// player itself stops the sound on the sentence's last sample; the drill pauses a little later
// and seeks while paused, so every pass also starts on the sentence's first sample. With no gap,
// the player plays a sentence's passes back to back by itself.
#include "player/OutputCloser.h"
#include "repeat/Repeat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <span>

class Player;

namespace repeat {

// What the drill needs of time: a clock and one pending wake-up. The window's is a precise
// single-shot timer; tests move time by hand.
class DrillTimer {
public:
    virtual ~DrillTimer() = default;
    virtual double nowMs() = 0;
    virtual void wakeAfter(double ms) = 0;   // replaces any wake-up still pending
    virtual void cancel() = 0;
};

// The silence after each pass: none, a share of the pass as heard, or a fixed time.
enum class DrillGap { None, Half, Once, OneAndHalf, Twice, Sec3, Sec5, Sec8 };
constexpr DrillGap kDrillGaps[] = {DrillGap::None, DrillGap::Half, DrillGap::Once, DrillGap::OneAndHalf,
                                   DrillGap::Twice, DrillGap::Sec3, DrillGap::Sec5, DrillGap::Sec8};
constexpr int kMaxPasses = 9;   // 1..9; 0 stands for endless

struct DrillChoices {
    int passes = 3;
    DrillGap gap = DrillGap::Once;
    bool operator==(const DrillChoices &) const = default;
};

// The gap in real milliseconds after a pass that lasted passMs.
double gapMs(DrillGap g, double passMs);
QString gapLabel(DrillGap g);        // "0", "0.5×", "3 秒"
QString passesLabel(int passes);     // "3 遍", "无限"

// Our own file: "passes gap", e.g. "3 once\n". Anything else gives the defaults, field by field.
QByteArray composeDrill(const DrillChoices &c);
DrillChoices parseDrill(QByteArrayView text);

class Drill {
public:
    using SentenceList = std::function<std::span<const Bounds>()>;
    Drill(Form1State &st, Player &mp, EngineLoop &loop, DrillTimer &timer, SentenceList sentences);

    DrillChoices choices;

    // Starts on the sentence being heard, the next one in a pause, the first before any. False,
    // with nothing done, when no sentence long enough is known.
    bool start();
    // Starts on sentence index (a lesson brought back as it was left); false when there is none.
    bool startAt(int index);
    // Ends the drill where it is: playing on (the monitor loops the sentence) or paused.
    void stop();
    bool active() const { return phase_ != Phase::Off; }

    // Keys while the drill runs; each answers false, doing nothing, while it is off.
    bool pauseKey();          // F4: holds the drill where it is; again, goes on
    bool previous();          // F8
    bool next();              // F9
    bool heard();             // F12: the drill's sentence again, from its first pass
    bool goTo(int index);     // a sentence of the list, from its first pass
    bool restartPass();       // F5, F7: this pass again from the sentence's start
    bool endPass();           // Ctrl+F7: this pass is over; its gap follows

    // The list of sentences was replaced (the finder refitted its ends): newIndexOf tells where
    // each old index went, -1 for a sentence no longer there. The drill follows its sentence to
    // its new ends, and whatever it was to go to next; false when its sentence is gone, which
    // ends the drill where it stands.
    bool follow(const std::function<int(int)> &newIndexOf);

    // The timer's wake-up.
    void wake();
    // Every monitor tick: notices what was done to playback behind the drill's back (another
    // file, a stop, a seek elsewhere, another speed).
    void check();

    // Where it is, for the panel: "第 2/3 遍 · 第 4/12 句"; empty while off.
    QString statusText() const;
    int sentenceIndex() const { return index_; }
    bool inGap() const { return phase_ == Phase::Gap; }
    bool held() const { return phase_ == Phase::HeldPass || phase_ == Phase::HeldGap; }

    // Told whenever the drill starts, ends or moves on.
    std::function<void()> changed;

    // A sentence shorter than this is passed over.
    static constexpr float kShortest = 0.05f;
    // Before the first pass of a sentence, paused on its start: the seek lands meanwhile.
    static constexpr double kLeadInMs = 100;
    // A pause before a pass still gives the seek to its start this long to land.
    static constexpr double kSettleMs = 8;
    // The player has cut the sound at the pass's end, but its last samples may still wait in the
    // engine's queue a few milliseconds either side of when they are due to be heard; a seek would
    // drop them. So the pause and the seek come this late; the gap counts from the pass's end.
    static constexpr double kTailMs = 25;
    // With no gap the next sentence follows its predecessor's last pass this soon.
    static constexpr double kStraightOnMs = 12;
    // The player closes its output after a hold of a while; a longer gap holds again well before
    // that, so going on still starts on the sample.
    static constexpr double kHoldAgainMs = OutputCloser::kCloseAfterMs * 2.0 / 3.0;
    static_assert(kHoldAgainMs > 0 && kHoldAgainMs < OutputCloser::kCloseAfterMs);
    // After a hold that long the player may have closed its output; opening it again delays the
    // sound by some tens of milliseconds, so the pass that goes on then is allowed that much more.
    static constexpr double kReopenMs = 60;

private:
    enum class Phase { Off, Pass, Gap, HeldPass, HeldGap };

    bool usable(const Bounds &b) const;
    int after(float t) const;                // the first usable sentence starting after t
    int before(float t) const;               // the last one starting before t
    double speedNow() const;
    double mediaAt(double nowMs) const;      // where the output has taken the media to
    double endOf(const Bounds &b) const;     // where a pass of b ends: short of the media's end
    double passEnd() const { return endOf(cur_); }
    bool straightOn() const { return choices.gap == DrillGap::None; }
    void stopAtEnd(const Bounds &b, int doneBefore);   // the player's stop for b's passes

    void moveTo(int index);                  // a sentence's first pass, after a short lead-in
    void prepare(double untilMs);            // paused on the start until then
    void goOn();                             // the gap is over: the pass (or the next sentence's)
    void play();                             // the pass goes on from anchorMedia_, timed to its end
    void timeRest();                         // the wake-up at the pass's end
    void passDone(double endedMs);           // the pass was due to end then
    void end();
    void tell();

    Form1State &st_;
    Player &mp_;
    EngineLoop &loop_;
    DrillTimer &timer_;
    SentenceList sentences_;

    Phase phase_ = Phase::Off;
    int index_ = -1;          // in the list, as last found
    Bounds cur_;              // the sentence drilled
    int done_ = 0;            // passes heard whole of it
    QString url_;             // the media the drill started on
    // The pass as the output takes it: at anchorMs the media stood at anchorMedia_, moving at
    // speed_ media seconds per second.
    double anchorMs_ = 0, anchorMedia_ = 0, speed_ = 1;
    double dueMs_ = 0;        // when the pass is due to end
    double reopenMs_ = 0;     // the output's reopening, allowed to the pass going on
    double gapEndMs_ = 0;     // when the gap is over
    double heldAtMs_ = 0;     // when a pass was held
    double target_ = 0;       // where the gap waits: the start of the pass to come
    bool leadIn_ = false;     // the gap leads into a pass rather than follows one
    int pendingNext_ = -1;    // after the last pass of a sentence: the one its gap leads to
    // What the player was last told: back to the start by itself (no gap), until this many
    // passes of the sentence are done. The choices may change meanwhile.
    bool straight_ = false;
    int playerStopsAfter_ = 0;
};

}  // namespace repeat
