// Transport commands: they move or hold playback and never touch the region.
#include "player/Player.h"
#include "repeat/Reads.h"
#include "repeat/Repeat.h"

namespace repeat {

using detail::readPosition;

void Pause(Player &mp)
{
    const auto s = mp.playState();
    if (!s || *s == PlayStateValue::Playing) {
        mp.pause();
        return;
    }
    const auto s2 = mp.playState();
    if (!s2 || *s2 == PlayStateValue::Paused || *s2 == PlayStateValue::Stopped)
        mp.play();
}

void Stop(Player &mp) { mp.stop(); }

void Back(Form1State &st, Player &mp) { mp.setCurrentPosition(st.StartPos); }

// The jumps test with 5.1 s but move 5 s from a fresh read, so a jump that would land within
// 0.1 s of the region's edge goes to the edge itself.
void Backwardseek(Form1State &st, Player &mp)
{
    const auto p1 = readPosition(mp);
    if (!p1 || st.StartPos > f32(*p1 - 5.1)) {
        mp.setCurrentPosition(st.StartPos);
        return;
    }
    if (const auto p2 = readPosition(mp))
        mp.setCurrentPosition(*p2 - 5);
}

void Forwardseek(Form1State &st, Player &mp)
{
    const auto p1 = readPosition(mp);
    if (!p1 || f32(*p1 + 5.1) > st.EndPos) {
        mp.setCurrentPosition(st.EndPos);
        return;
    }
    if (const auto p2 = readPosition(mp))
        mp.setCurrentPosition(*p2 + 5);
}

}  // namespace repeat
