#pragma once
// The repeat engine: region commands, transport commands and the 20 ms monitor tick.
// Region values are float; arithmetic is done in double and stored through f32().
#include "core/F32.h"
#include "core/Form1State.h"
#include <QString>
#include <optional>
#include <span>

class Player;

namespace repeat {

using core::f32;

// "mm:ss.mmm" text of a time in seconds.
QString Ms2t(float t);

// A press on the region bar at x twips from its left edge; b: 1 left, 2 right.
// barWidth is the bar's width in twips, 0 when it cannot be read.
void SetSE(Form1State &st, float x, short b, double barWidth);

// Region commands.
void Stset(Form1State &st, Player &mp);      // F2
void LeftMove(Form1State &st, Player &mp);   // Ctrl+F2
void Edset(Form1State &st, Player &mp);      // F3
void RightMove(Form1State &st, Player &mp);  // Ctrl+F3
void pForward(Form1State &st, Player &mp);   // F6
void pBackward(Form1State &st, Player &mp);  // Ctrl+F6
void ClearR(Form1State &st, Player &mp);     // F11

// The sentences found in the media, each as the region that loops it (seconds, in order).
struct Bounds {
    float start = 0, end = 0;
};

// Sentence commands: each sets the region to a sentence, seeks to its start and plays. They do
// nothing when no sentence is known, or none lies in that direction; true when they acted.
bool NextSentence(Form1State &st, Player &mp, std::span<const Bounds> sentences);       // F9
bool PreviousSentence(Form1State &st, Player &mp, std::span<const Bounds> sentences);   // F8
bool HeardSentence(Form1State &st, Player &mp, std::span<const Bounds> sentences);      // F12
// Sentence i, as the keys loop it (a pick in the sentence list); false when there is none.
bool LoopSentence(Form1State &st, Player &mp, std::span<const Bounds> sentences, int i);

// Transport commands.
void Pause(Player &mp);                          // F4
void Stop(Player &mp);                           // Ctrl+F4
void Back(Form1State &st, Player &mp);           // F5
void Backwardseek(Form1State &st, Player &mp);   // F7
void Forwardseek(Form1State &st, Player &mp);    // Ctrl+F7

// What the monitor draws on. Geometry in twips; the bar's left edge is at 540.
class MonitorView {
public:
    virtual ~MonitorView() = default;
    virtual double barWidth() = 0;                  // width of p1, twips
    virtual void setMarkerLeft(double twips) = 0;   // left of pP
    virtual void setMarkerWidth(double twips) = 0;  // width of pP
    virtual void setStatus(const QString &text) = 0;
    virtual void applyEnablingRule() = 0;
    // Tells the learner, without asking anything, that the media handed to the player cannot
    // be played: a source was given and the player holds no media (true), or no longer says so.
    virtual void showCannotPlay(bool) {}
};

// The loop the monitor last handed to the engine; both nullopt while the engine repeats
// nothing. Only a change is handed over.
struct EngineLoop {
    std::optional<double> a, b;
    // Someone else (the sentence drill) runs the passes: the monitor neither sends playback back
    // to the start point nor hands the engine a loop.
    bool suspended = false;
};

// The values the status line was last built from, so a tick where nothing moved builds no
// text. `built` is false until the first time.
struct StatusMemo {
    bool built = false;
    float start = 0, end = 0, q = 0, len = 0;
    bool cannotPlay = false;   // what the view was last told of the media
};

// One tick of the playback monitor. This form enforces the region by polling only.
void Tick(Form1State &st, Player &mp, MonitorView &view);
// The same tick, which also keeps the engine's own loop on the current region while playing
// and leaves the status line alone while its values are unchanged.
void Tick(Form1State &st, Player &mp, MonitorView &view, EngineLoop &loop, StatusMemo &status);

// True when nothing the monitor shows or does can change until the user or the engine acts:
// paused, stopped or no media. The window's timer then rests until one of them wakes it.
bool CanRest(Player &mp);

// While the player is at rest (paused, stopped, opening, nothing to play) the tick writes
// neither the status line nor the marker's length; after a command has moved the region or the
// position, this shows them as they are. Does nothing while the tick writes them itself.
void ShowAtRest(Form1State &st, Player &mp, MonitorView &view, StatusMemo &status);

}  // namespace repeat
