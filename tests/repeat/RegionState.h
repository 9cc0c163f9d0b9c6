#pragma once
// The form as the repeat commands and the monitor see it: a region over media of a known length.
#include "core/Form1State.h"

inline Form1State region(float start, float end, float len = 60)
{
    Form1State st;
    st.StartPos = start;
    st.EndPos = end;
    st.MediaLen = len;
    return st;
}
