// Setting and adjusting the repeat region: bar presses and the region commands.
#include "player/Player.h"
#include "repeat/Reads.h"
#include "repeat/Repeat.h"

#include <cmath>

namespace repeat {

using detail::readDuration;
using detail::readPosition;

void SetSE(Form1State &st, float x, short b, double barWidth)
{
    if (b != 1 && b != 2)
        return;
    // Seconds under the press; an unreadable or zero-width bar, or no media length yet,
    // counts as a press at 0 s.
    float a = 0;
    if (st.MediaLen != 0 && barWidth != 0) {
        const float v = f32(static_cast<double>(x) * st.MediaLen / barWidth);
        if (std::isfinite(v))
            a = v;
    }
    if (b == 1) {
        st.StartPos = a;
        if (a > f32(static_cast<double>(st.EndPos) - 0.05))
            st.EndPos = f32(static_cast<double>(st.MediaLen) - 0.05);
    } else {
        st.EndPos = a;
        if (a < st.StartPos)
            st.StartPos = 0;
    }
}

// Two points this close count as one, and the other point is pushed to the media's edge.
static bool tooClose(const Form1State &st)
{
    return f32(std::fabs(static_cast<double>(st.StartPos) - st.EndPos)) <= 0.05f;
}

void Stset(Form1State &st, Player &mp)
{
    if (auto p = readPosition(mp))
        st.StartPos = f32(*p);
    if (tooClose(st))
        st.EndPos = st.MediaLen;
}

void Edset(Form1State &st, Player &mp)
{
    if (auto p = readPosition(mp))
        st.EndPos = f32(*p);
    if (tooClose(st))
        st.StartPos = 0;
}

// The nudges only act on media that is open and not stopped.
static bool nudgeAllowed(Player &mp)
{
    const auto s = mp.playState();
    return s && *s != PlayStateValue::Stopped && *s != PlayStateValue::Undefined;
}

void LeftMove(Form1State &st, Player &mp)
{
    if (nudgeAllowed(mp) && st.StartPos >= 0.15f)
        st.StartPos = f32(static_cast<double>(st.StartPos) - 0.1);
}

void RightMove(Form1State &st, Player &mp)
{
    if (nudgeAllowed(mp) && st.EndPos < f32(static_cast<double>(st.MediaLen) - 0.2))
        st.EndPos = f32(static_cast<double>(st.EndPos) + 0.1);
}

void pForward(Form1State &st, Player &mp)
{
    const double S = st.StartPos, E = st.EndPos, L = E - S, len = st.MediaLen;
    if (st.EndPos >= f32(len - 0.05))
        return;
    if (f32(2 * E - S) > f32(len - 0.03)) {
        // No room for a whole region: take the rest of the media and let the monitor loop it.
        st.StartPos = st.EndPos;
        st.EndPos = f32(len - 0.05);
        return;
    }
    st.StartPos = st.EndPos;
    st.EndPos = f32(E + L);
    mp.setCurrentPosition(st.StartPos);
}

void pBackward(Form1State &st, Player &mp)
{
    const double S = st.StartPos, E = st.EndPos, L = E - S;
    if (st.StartPos <= 0)
        return;
    if (f32(2 * S - E) <= 0.02f) {
        st.EndPos = st.StartPos;
        st.StartPos = 0;
        return;
    }
    st.EndPos = st.StartPos;
    st.StartPos = f32(S - L);
    mp.setCurrentPosition(st.StartPos);
}

void ClearR(Form1State &st, Player &mp)
{
    st.StartPos = 0;
    // The duration as the player reports it now, not the monitor's last MediaLen.
    if (auto d = readDuration(mp))
        st.EndPos = f32(*d - 0.05);
}

}  // namespace repeat
