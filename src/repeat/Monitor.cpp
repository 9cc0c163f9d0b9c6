// The playback monitor: runs every 20 ms while the media is under way, so a tick where
// nothing moved must stay cheap (no text built, no allocation, no disk).
#include "player/Player.h"
#include "repeat/Reads.h"
#include "repeat/Repeat.h"

#include <QStringBuilder>
#include <cfloat>
#include <cmath>

namespace repeat {

using detail::readDuration;
using detail::readPosition;

namespace {

constexpr double kBarLeft = 540;   // twips; the bar's left edge never moves

bool applicable(double twips) { return std::isfinite(twips) && std::fabs(twips) <= FLT_MAX; }

void drawMarker(const Form1State &st, MonitorView &view)
{
    // Without a length there is nothing to scale against: the marker stays as it is.
    if (st.MediaLen == 0)
        return;
    const double w = view.barWidth();
    const double left = static_cast<double>(st.StartPos) * w / st.MediaLen + kBarLeft;
    if (applicable(left))
        view.setMarkerLeft(left);
    const double width = (static_cast<double>(st.EndPos) - st.StartPos) * w / st.MediaLen;
    // An end before the start leaves the last width in place.
    if (applicable(width) && width >= 0)
        view.setMarkerWidth(width);
}

void writeStatus(const Form1State &st, float q, MonitorView &view, StatusMemo *memo)
{
    if (memo) {
        if (memo->built && memo->start == st.StartPos && memo->end == st.EndPos && memo->q == q &&
            memo->len == st.MediaLen)
            return;
        memo->built = true;
        memo->start = st.StartPos;
        memo->end = st.EndPos;
        memo->q = q;
        memo->len = st.MediaLen;
    }
    const QString text = QStringLiteral("复读区间: ") % Ms2t(st.StartPos) % QLatin1Char('-') %
                         Ms2t(st.EndPos) % QStringLiteral("    播放时间: ") % Ms2t(q) %
                         QLatin1Char('/') % Ms2t(st.MediaLen);
    view.setStatus(text);
}

bool hasSource(Player &mp)
{
    const auto url = mp.URL();
    return url && !url->isEmpty();
}

bool atRest(std::optional<int> state)
{
    return !state || *state == PlayStateValue::Undefined || *state == PlayStateValue::Stopped ||
           *state == PlayStateValue::Paused || *state == PlayStateValue::Transitioning;
}

// Media that could not be opened has no length and no position: the status line shows the new
// file's region (as loading left it) against nothing, not the previous file's times.
void showNoMedia(Form1State &st, MonitorView &view, StatusMemo *status)
{
    st.MediaLen = 0;
    view.setMarkerLeft(kBarLeft);
    view.setMarkerWidth(0);
    writeStatus(st, 0, view, status);
}

// Keeps the engine's own loop on a forward region while playing, and off otherwise. Only a
// change is handed over; one the player refuses at once is tried again on the next tick.
void handOver(Player &mp, EngineLoop *loop, std::optional<double> a, std::optional<double> b)
{
    if (!loop || (loop->a == a && loop->b == b))
        return;
    if (mp.setLoop(a, b)) {
        loop->a = a;
        loop->b = b;
    }
}

void tick(Form1State &st, Player &mp, MonitorView &view, EngineLoop *loop, StatusMemo *status)
{
    // 1. Where playback is now; unreadable counts as the media's start.
    float p = 0;
    if (const auto pos = readPosition(mp))
        p = f32(*pos);

    // 2. The Save entries follow the text pane in every state.
    view.applyEnablingRule();

    // 3. Region marker, against the length as last learnt.
    drawMarker(st, view);

    // 4. Nothing more unless the media is under way.
    const auto state = mp.playState();
    const bool failed = state && *state == PlayStateValue::Undefined && hasSource(mp);
    if (status && failed != status->cannotPlay) {
        status->cannotPlay = failed;
        view.showCannotPlay(failed);
    }
    if (atRest(state)) {
        handOver(mp, loop, std::nullopt, std::nullopt);
        if (failed)
            showNoMedia(st, view, status);
        return;
    }

    // 5. Media length.
    if (const auto d = readDuration(mp))
        st.MediaLen = f32(*d);

    // 6. Default end point, just short of the media's end.
    if (st.EndPos == 0)
        st.EndPos = f32(static_cast<double>(st.MediaLen) - 0.03);

    // 7. Status line.
    if (const auto q = readPosition(mp))
        writeStatus(st, f32(*q), view, status);

    if (loop && loop->suspended) {
        handOver(mp, loop, std::nullopt, std::nullopt);
        return;
    }

    // 8. Back to the start point once playback has left the region. The state is read even
    //    when the position is inside; a failed read still seeks.
    const float endLimit = f32(static_cast<double>(st.EndPos) - 0.03);
    const float startLimit = f32(static_cast<double>(st.StartPos) - 0.03);
    const bool outside = p >= endLimit || p < startLimit;
    const auto again = mp.playState();
    if (outside && (!again || *again == PlayStateValue::Playing))
        mp.setCurrentPosition(st.StartPos);

    // The engine repeats only a forward region whose end threshold lies after its start.
    const bool playing = again && *again == PlayStateValue::Playing;
    const bool forward = st.EndPos > st.StartPos && st.EndPos > 0 && std::isfinite(st.EndPos) &&
                         std::isfinite(st.StartPos) && endLimit > st.StartPos;
    if (playing && forward)
        handOver(mp, loop, static_cast<double>(st.StartPos), static_cast<double>(endLimit));
    else
        handOver(mp, loop, std::nullopt, std::nullopt);
}

}  // namespace

bool CanRest(Player &mp)
{
    const auto state = mp.playState();
    return !state || *state == PlayStateValue::Undefined || *state == PlayStateValue::Stopped ||
           *state == PlayStateValue::Paused;
}

void ShowAtRest(Form1State &st, Player &mp, MonitorView &view, StatusMemo &status)
{
    const auto state = mp.playState();
    if (!state || !atRest(state))
        return;
    if (*state == PlayStateValue::Undefined) {
        // Before any media the line keeps its first text.
        if (hasSource(mp))
            showNoMedia(st, view, &status);
        return;
    }
    drawMarker(st, view);
    if (const auto q = readPosition(mp))
        writeStatus(st, f32(*q), view, &status);
}

void Tick(Form1State &st, Player &mp, MonitorView &view) { tick(st, mp, view, nullptr, nullptr); }

void Tick(Form1State &st, Player &mp, MonitorView &view, EngineLoop &loop, StatusMemo &status)
{
    tick(st, mp, view, &loop, &status);
}

}  // namespace repeat
