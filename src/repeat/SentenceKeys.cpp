// The sentence commands: the region jumps from sentence to sentence.
#include "player/Player.h"
#include "repeat/Reads.h"
#include "repeat/Repeat.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace repeat {

namespace {

// A sentence widened or narrowed at one end by this much at the most (Ctrl+F2 and Ctrl+F3 move
// an end by 0.1 s) is still that sentence.
constexpr double kNudged = 0.5;
// The end point the monitor supplies lies 0.03 s before the media's end, F11's 0.05 s.
constexpr double kWholeEndSlack = 0.1;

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

// The region is the whole media, as opening a file or F11 leaves it (the end point not set
// yet, or the monitor's or F11's end at the media's end): the learner listens freely.
bool listeningFreely(const Form1State &st)
{
    if (st.StartPos != 0)
        return false;
    if (st.EndPos <= 0)
        return true;
    return st.MediaLen > 0 && double(st.EndPos) >= double(st.MediaLen) - kWholeEndSlack;
}

// The sentence heard at the position: the last one started; -1 before the first.
int heardSentence(Player &mp, std::span<const Bounds> s)
{
    const auto p = detail::readPosition(mp);
    const float at = p ? f32(*p) : 0.0f;
    int i = int(s.size()) - 1;
    while (i >= 0 && s[std::size_t(i)].start > at)
        --i;
    return i;
}

// The sentence F8 and F9 step from: the region's own, or while listening freely the one heard
// (-1 before the first). nullopt: the region is one of the learner's own.
std::optional<int> stepFrom(const Form1State &st, Player &mp, std::span<const Bounds> s)
{
    if (const int i = regionSentence(st, s); i >= 0)
        return i;
    if (listeningFreely(st))
        return heardSentence(mp, s);
    return std::nullopt;
}

}  // namespace

bool LoopSentence(Form1State &st, Player &mp, std::span<const Bounds> s, int i) { return loop(st, mp, s, i); }

bool NextSentence(Form1State &st, Player &mp, std::span<const Bounds> s)
{
    if (const auto from = stepFrom(st, mp, s))
        return loop(st, mp, s, *from + 1);
    // From a region of one's own: the first sentence that starts in it or after it.
    int i = 0;
    while (i < int(s.size()) && s[std::size_t(i)].start < st.StartPos)
        ++i;
    return loop(st, mp, s, i);
}

bool PreviousSentence(Form1State &st, Player &mp, std::span<const Bounds> s)
{
    if (const auto from = stepFrom(st, mp, s))
        return loop(st, mp, s, *from - 1);
    // From a region of one's own: the last sentence that starts before it.
    int i = int(s.size()) - 1;
    while (i >= 0 && s[std::size_t(i)].start >= st.StartPos)
        --i;
    return loop(st, mp, s, i);
}

bool HeardSentence(Form1State &st, Player &mp, std::span<const Bounds> s)
{
    // The sentence playing, or in a pause the one just heard; before the first, the first.
    return loop(st, mp, s, std::max(0, heardSentence(mp, s)));
}

}  // namespace repeat
