#pragma once
// The repeat engine: region commands, transport commands and the 20 ms monitor tick.
// Region values are float; arithmetic is done in double and stored through f32().
#include "app/Form1State.h"
#include <QString>

class Player;

namespace repeat {

// Rounds a computed value to float, as every stored region value and every computed
// side of a comparison is.
float f32(double v);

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
};

// One tick of the playback monitor.
void Tick(Form1State &st, Player &mp, MonitorView &view);

}  // namespace repeat
