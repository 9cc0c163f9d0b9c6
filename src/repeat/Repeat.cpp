#include "repeat/Repeat.h"
#include "player/Player.h"

namespace repeat {

float f32(double v) { return static_cast<float>(v); }
QString Ms2t(float) { return {}; }
void SetSE(Form1State &, float, short, double) {}
void Stset(Form1State &, Player &) {}
void LeftMove(Form1State &, Player &) {}
void Edset(Form1State &, Player &) {}
void RightMove(Form1State &, Player &) {}
void pForward(Form1State &, Player &) {}
void pBackward(Form1State &, Player &) {}
void ClearR(Form1State &, Player &) {}
void Pause(Player &) {}
void Stop(Player &) {}
void Back(Form1State &, Player &) {}
void Backwardseek(Form1State &, Player &) {}
void Forwardseek(Form1State &, Player &) {}
void Tick(Form1State &, Player &, MonitorView &view) { view.applyEnablingRule(); }

}  // namespace repeat
