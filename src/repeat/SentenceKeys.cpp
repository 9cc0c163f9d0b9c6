// The sentence commands: the region jumps from sentence to sentence.
#include "player/Player.h"
#include "repeat/Reads.h"
#include "repeat/Repeat.h"

#include <cmath>

namespace repeat {

namespace {

// A sentence widened or narrowed at one end by this much at the most (Ctrl+F2 and Ctrl+F3 move
// an end by 0.1 s) is still that sentence.
constexpr double kNudged = 0.5;

// The sentence the region is; -1 when it is none (set by hand, or moved since).
int regionSentence(const Form1State &st, std::span<const Bounds> s)
{
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i].start == st.StartPos && s[i].end == st.EndPos)
            return int(i);
    auto near = [](float a, float b) { return std::fabs(double(a) - b) <= kNudged; };
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((s[i].start == st.StartPos && near(s[i].end, st.EndPos))
            || (s[i].end == st.EndPos && near(s[i].start, st.StartPos)))
            return int(i);
    return -1;
}

bool loop(Form1State &st, Player &mp, std::span<const Bounds> s, int i)
{
    if (i < 0 || i >= int(s.size()))
        return false;
    st.StartPos = s[std::size_t(i)].start;
    st.EndPos = s[std::size_t(i)].end;
    mp.setCurrentPosition(st.StartPos);
    const auto state = mp.playState();
    if (state && (*state == PlayStateValue::Paused || *state == PlayStateValue::Stopped))
        mp.play();
    return true;
}

}  // namespace

bool LoopSentence(Form1State &st, Player &mp, std::span<const Bounds> s, int i) { return loop(st, mp, s, i); }

bool NextSentence(Form1State &st, Player &mp, std::span<const Bounds> s)
{
    int i = regionSentence(st, s);
    if (i >= 0) {
        ++i;
    } else {
        // From a region of one's own: the first sentence that starts in it or after it.
        i = 0;
        while (i < int(s.size()) && s[std::size_t(i)].start < st.StartPos)
            ++i;
    }
    return loop(st, mp, s, i);
}

bool PreviousSentence(Form1State &st, Player &mp, std::span<const Bounds> s)
{
    int i = regionSentence(st, s);
    if (i >= 0) {
        --i;
    } else {
        // From a region of one's own: the last sentence that starts before it.
        i = int(s.size()) - 1;
        while (i >= 0 && s[std::size_t(i)].start >= st.StartPos)
            --i;
    }
    return loop(st, mp, s, i);
}

bool HeardSentence(Form1State &st, Player &mp, std::span<const Bounds> s)
{
    if (s.empty())
        return false;
    // The sentence playing, or in a pause the one just heard; before the first, the first.
    const auto p = detail::readPosition(mp);
    const float at = p ? f32(*p) : 0.0f;
    int i = int(s.size()) - 1;
    while (i > 0 && s[std::size_t(i)].start > at)
        --i;
    return loop(st, mp, s, i);
}

}  // namespace repeat
