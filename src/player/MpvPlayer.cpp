#include "player/MpvPlayer.h"
#include "player/SourceResolver.h"

#include <QByteArray>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <mpv/client.h>
#include <vector>

namespace {

constexpr uint64_t kLoadReply = 1;
constexpr const char *kStretcher = "scaletempo2=window-size=12";
// An end reported this far or further short of the media's length is not the file's end.
constexpr double kShortOfFileEndS = 0.1;
// An end reported this close to where the engine's loop ended is that loop's end.
constexpr double kAtLoopEndS = 0.05;
// The engine reads this far or less short of a stop: it may have met it already, the output
// still playing what comes before.
constexpr double kNearStopS = 0.5;

qint64 nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void wakeup(void *ctx);

QString fmtNumber(double v) { return QString::number(v, 'f', 6); }

}  // namespace

MpvPlayer::MpvPlayer(const QString &audioOutput, QObject *parent)
    : QObject(parent),
      closer_({[this] { return userPaused_; }, [this] { return !seeks_.pending() && !opening(); },
               [this](bool closed, bool keepPosition) { switchOutput(closed, keepPosition); }})
{
    h = mpv_create();
    if (!h)
        return;
    // Audio only, no terminal, no user configuration, scripts, network helpers or key bindings.
    const char *const options[][2] = {
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        // A file is played, never followed: a "media file" that is really a playlist or an HLS
        // index naming web addresses must not make the engine go on the network. A stream named
        // by a .ram the user opened is handed over directly and still plays.
        {"access-references", "no"},
        {"osc", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"input-default-bindings", "no"},
        {"input-builtin-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"input-media-keys", "no"},
        {"terminal", "no"},
        {"resume-playback", "no"},
        {"save-position-on-quit", "no"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"cover-art-auto", "no"},
        {"autoload-files", "no"},
        {"stop-screensaver", "no"},
        {"vid", "no"},
        {"vo", "null"},
        {"audio-display", "no"},
        {"keep-open", "yes"},
        {"idle", "yes"},
        {"hr-seek", "yes"},
        // Keep the output stream running across seeks. Otherwise every seek flushes it, and the
        // sound server, which has already mixed the stream's next stretch (its latency) as
        // silence, drops that much of the new audio to keep time: a gap, then a start that is
        // cut by the output's latency (about 60 ms at a default latency). Unflushed, the new
        // audio follows what is already buffered and starts on its first sample.
        {"audio-stream-silence", "yes"},
        // Another speed keeps the voice's pitch (see setSpeed); should our filter not be taken,
        // the engine's own correction still keeps it.
        {"audio-pitch-correction", "yes"},
        {"volume", "50"},
        {"audio-client-name", "Velmora"},
    };
    for (const auto &o : options)
        mpv_set_option_string(h, o[0], o[1]);   // an option this libmpv lacks is no loss
    // mpv's own order of outputs, then the silent one: on a machine without a sound device the
    // media still opens, plays and loops, instead of ending at once.
    ao_ = audioOutput.isEmpty() ? QByteArrayLiteral("pipewire,pulse,alsa,jack,sdl,null")
                                : audioOutput.toUtf8();
    mpv_set_option_string(h, "ao", ao_.constData());

    if (mpv_initialize(h) < 0) {
        mpv_terminate_destroy(h);
        h = nullptr;
        return;
    }
    mpv_observe_property(h, 0, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(h, 0, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(h, 0, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(h, 0, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, 0, "volume", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, 0, "mute", MPV_FORMAT_FLAG);
    mpv_set_wakeup_callback(h, wakeup, this);
}

MpvPlayer::~MpvPlayer()
{
    if (!h)
        return;
    mpv_set_wakeup_callback(h, nullptr, nullptr);
    mpv_terminate_destroy(h);
    h = nullptr;
}

namespace {
void wakeup(void *ctx)
{
    // Called on one of mpv's threads; only hop to ours. One pending hop is enough: it drains all.
    auto *self = static_cast<MpvPlayer *>(ctx);
    self->postDrain();
}
}  // namespace

void MpvPlayer::postDrain()
{
    if (!wakePosted_.exchange(true))
        QMetaObject::invokeMethod(this, "drainEvents", Qt::QueuedConnection);
}

void MpvPlayer::drainEvents()
{
    wakePosted_.store(false);
    if (!h)
        return;
    bool any = false;
    for (;;) {
        mpv_event *ev = mpv_wait_event(h, 0);
        if (!ev || ev->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*ev);
        any = true;
    }
    if (any && listener_)
        listener_();
}

void MpvPlayer::handleEvent(const mpv_event &ev)
{
    // Whatever the engine reports (a jump of its own, a seek landing, pause, the end, a new
    // file) may have moved or stopped its clock: the next position is read from it afresh.
    clock_.forget();
    switch (ev.event_id) {
    case MPV_EVENT_START_FILE:
        fileStarting();
        break;
    case MPV_EVENT_FILE_LOADED:
        fileLoaded();
        break;
    case MPV_EVENT_END_FILE:
        fileEnded(static_cast<const mpv_event_end_file *>(ev.data));
        break;
    case MPV_EVENT_COMMAND_REPLY:
        commandAnswered(ev.reply_userdata, ev.error);
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        // The latest seek has landed; from now on the engine's position is the truth.
        if (seeks_.restarted()) {
            clock_.seekLanded(seeks_.target());
            armStopLoop();
            if (restoreAfterSeek_ && !stopAt_)
                restoreAfterStop();
        }
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        if (ev.data)
            propertyChanged(*static_cast<const mpv_event_property *>(ev.data));
        break;
    default:
        break;
    }
}

void MpvPlayer::fileStarting()
{
    state_ = stopped() ? State::OpeningStopped : State::Opening;
    eof_ = false;
    duration_ = -1;
}

void MpvPlayer::fileLoaded()
{
    if (loadsInFlight_ > 0)
        return;   // an older source; the newer one follows
    state_ = stopped() ? State::Stopped : State::Open;
    // The length is known once the file is open, but its change event may come some events
    // later: a tick in between would see the media playing and take the previous media's
    // length for this one's, and the default end point with it.
    if (double d = 0; mpv_get_property(h, "duration", MPV_FORMAT_DOUBLE, &d) >= 0 && std::isfinite(d))
        duration_ = d;
    if (const auto t = seeks_.takeDeferred())
        issueSeek(*t);
}

void MpvPlayer::fileEnded(const mpv_event_end_file *ef)
{
    if (open())
        state_ = State::NoMedia;
    if (!ef || loadsInFlight_ > 0)
        return;
    if (ef->reason == MPV_END_FILE_REASON_ERROR || ef->reason == MPV_END_FILE_REASON_EOF) {
        // Could not be opened or played (a playlist that leads nowhere ends as EOF).
        state_ = ef->reason == MPV_END_FILE_REASON_ERROR ? State::Failed : State::NoMedia;
        seeks_.drop();
    }
    // REDIRECT: a playlist hands over to its entry, which starts next.
    // STOP: replaced by the next source, already counted as loading.
}

void MpvPlayer::commandAnswered(uint64_t id, int error)
{
    if (id == kLoadReply) {
        if (loadsInFlight_ > 0)
            --loadsInFlight_;
        if (error < 0 && loadsInFlight_ == 0)
            state_ = State::Failed;
    } else if (SeekTracker::isSeekReply(id)) {
        seeks_.replied(id, error >= 0);
    }
}

void MpvPlayer::propertyChanged(const mpv_event_property &p)
{
    if (!p.name)
        return;
    const QByteArray name(p.name);
    const bool hasFlag = p.format == MPV_FORMAT_FLAG && p.data;
    const bool hasDouble = p.format == MPV_FORMAT_DOUBLE && p.data;
    const bool flag = hasFlag && *static_cast<int *>(p.data) != 0;
    if (name == "pause") {
        if (hasFlag)
            paused_ = flag;
    } else if (name == "eof-reached") {
        const bool was = eof_;
        eof_ = flag;
        if (eof_ && !was && state_ == State::Open)
            endReached();
    } else if (name == "paused-for-cache") {
        buffering_ = flag;
    } else if (name == "duration") {
        duration_ = hasDouble ? *static_cast<double *>(p.data) : -1;
    } else if (name == "volume") {
        if (hasDouble)
            volume_ = *static_cast<double *>(p.data);
    } else if (name == "mute") {
        if (hasFlag)
            mute_ = flag;
    }
}

// The engine loops while plays remain, so an end it reports is the last one: the media is held
// at its start, stopped, as the classic control does. Unless the engine met its loop's end just
// as the loop went away, and took it for the file's end: then it plays on from there.
void MpvPlayer::endReached()
{
    // The stop asked for: the engine has cut the sound there and runs on silent; whoever set it
    // takes it from here.
    if (stopAt_)
        return;
    const std::optional<double> at = engineTimePos();
    if (at && endIsTheLoopsEnd(*at)) {
        loopEnd_.reset();   // passed: met there again, it is the file's end
        issueSeek(*at);
        if (!userPaused_)
            setProp("pause", "no");
        return;
    }
    state_ = State::Stopped;
    paused_ = true;
    setProp("pause", "yes");
    issueSeek(0);
}

// Decided from where the engine is, not from when the loop went: at the end of the last loop it
// held, well short of the media's length.
bool MpvPlayer::endIsTheLoopsEnd(double at) const
{
    return loopEnd_ && std::fabs(at - *loopEnd_) <= kAtLoopEndS && duration_ > 0 &&
           at < duration_ - kShortOfFileEndS;
}

std::optional<double> MpvPlayer::engineTimePos() const
{
    double t = 0;
    if (h && mpv_get_property(h, "time-pos", MPV_FORMAT_DOUBLE, &t) >= 0 && std::isfinite(t))
        return t;
    return std::nullopt;
}

bool MpvPlayer::command(std::initializer_list<const char *> args, uint64_t replyId)
{
    if (!h)
        return false;
    clock_.forget();   // the engine may jump or stop at once
    std::vector<const char *> argv(args);
    argv.push_back(nullptr);
    return mpv_command_async(h, replyId, argv.data()) >= 0;
}

// Sent without waiting for the engine (the core may be busy opening or seeking for tens of
// milliseconds, and the window's thread must not wait on it); the answer is not awaited either.
// Every value is checked before it goes, and the properties written take any such value in every
// state of the engine, so true means sent and, barring a lost engine, taken. What the engine
// really holds reads back through engineProperty().
bool MpvPlayer::setProp(const char *name, const char *value)
{
    if (!h)
        return false;
    clock_.forget();   // the engine may jump or stop at once
    const QByteArray v(value);
    char *data = const_cast<char *>(v.constData());
    return mpv_set_property_async(h, 0, name, MPV_FORMAT_STRING, &data) >= 0;
}

bool MpvPlayer::setURL(const QString &url)
{
    url_ = url;
    if (!h)
        return false;
    paused_ = false;
    userPaused_ = false;
    eof_ = false;
    buffering_ = false;
    duration_ = -1;
    seeks_.drop();
    loopEnd_.reset();
    clearStop();
    if (restoreAfterSeek_)
        restoreAfterStop();   // the new source starts afresh anyway
    clock_.newSource();
    closer_.holdEnded(false);   // the new source starts at its beginning anyway

    source_ = source::resolve(url);
    const QString &src = source_;
    if (src.isEmpty()) {
        // Nothing playable: whatever played before stops, and no media is open. Putting no
        // source at all is not a failure.
        command({"stop"});
        state_ = url.isEmpty() ? State::NoMedia : State::Failed;
        return state_ == State::NoMedia;
    }
    // A new source plays at once, whatever state the previous one was left in.
    setProp("pause", "no");
    const QByteArray s = src.toUtf8();
    if (!command({"loadfile", s.constData(), "replace"}, kLoadReply)) {
        state_ = State::Failed;
        return false;
    }
    ++loadsInFlight_;
    state_ = State::Opening;
    return true;
}

std::optional<QString> MpvPlayer::URL() const { return url_; }

bool MpvPlayer::play()
{
    if (!h || url_.isEmpty())
        return false;
    if (!hasSource()) {
        // The source could not be opened before, or is gone: try it again.
        return setURL(url_);
    }
    // Reopened before any seek below: the reopening restarts the engine where it is held,
    // and a seek issued after it is the one that counts.
    closer_.holdEnded();
    if (stopped() && eof_)
        issueSeek(0);
    if (stopped())
        applyPlayCount();   // a fresh run gets all its plays again
    state_ = opening() ? State::Opening : State::Open;
    paused_ = false;
    userPaused_ = false;
    return setProp("pause", "no");
}

bool MpvPlayer::pause()
{
    if (!h || !hasSource())
        return false;
    if (stopped())
        return true;   // stopped media stays stopped
    paused_ = true;
    userPaused_ = true;
    closer_.holdBegan();
    return setProp("pause", "yes");
}

bool MpvPlayer::stop()
{
    if (!h || !hasSource())
        return false;
    // mpv's own stop would unload the media; hold it at the start instead.
    state_ = opening() ? State::OpeningStopped : State::Stopped;
    paused_ = true;
    userPaused_ = true;
    setProp("pause", "yes");
    issueSeek(0);
    closer_.holdBegan();
    return true;
}

void MpvPlayer::switchOutput(bool closed, bool keepPosition)
{
    const std::optional<double> at = keepPosition ? currentPosition() : std::nullopt;
    setProp("audio-stream-silence", closed ? "no" : "yes");
    // Closed means gone from the sound server too: a corked stream still has its client woken
    // for timing updates. Reconnecting costs a few tens of milliseconds when playback goes on.
    // Setting the output reopens it, with the stream-silence setting above.
    setProp("ao", closed ? "null" : ao_.constData());
    if (at)
        issueSeek(*at);
}

void MpvPlayer::issueSeek(double t)
{
    if (duration_ > 0 && t > duration_)
        t = duration_;
    clock_.seekIssued();
    if (opening()) {
        seeks_.deferUntilOpen(t);   // mpv refuses seeks until the media is open
        return;
    }
    const uint64_t id = seeks_.issue(t);
    const QByteArray target = fmtNumber(t).toLatin1();
    if (!command({"seek", target.constData(), "absolute+exact"}, id))
        seeks_.drop();
}

std::optional<double> MpvPlayer::currentPosition()
{
    if (!h)
        return std::nullopt;
    if (seeks_.pending())
        return seeks_.target();
    if (!open())
        return std::nullopt;
    return clock_.position(nowUs(), clockInputs(), [this] { return engineTimePos(); });
}

PositionClock::Engine MpvPlayer::clockInputs() const
{
    PositionClock::Engine e;
    e.steady = state_ == State::Open && !paused_ && !buffering_ && !eof_;
    e.duration = duration_;
    e.loop = abActive_;
    e.loopA = abA_;
    e.loopB = abB_;
    e.speed = speed_;
    return e;
}

bool MpvPlayer::setCurrentPosition(double seconds)
{
    if (!h || !std::isfinite(seconds) || !hasSource())
        return false;
    if (seconds < 0)
        seconds = 0;
    issueSeek(seconds);
    return true;
}

std::optional<double> MpvPlayer::duration()
{
    if (!h || !open() || duration_ < 0)
        return std::nullopt;
    return duration_;
}

std::optional<int> MpvPlayer::playState()
{
    if (!h)
        return std::nullopt;
    if (url_.isEmpty())
        return PlayStateValue::Undefined;
    if (opening())
        return PlayStateValue::Transitioning;
    if (!open())
        return PlayStateValue::Undefined;
    if (stopped())
        return PlayStateValue::Stopped;
    if (buffering_)
        return PlayStateValue::Buffering;
    if (paused_)
        return PlayStateValue::Paused;
    return PlayStateValue::Playing;
}

void MpvPlayer::applyPlayCount()
{
    // loop-file counts the repeats after the first play. Setting it also refills the engine's
    // count of remaining repeats, so go through "no" to be sure it is taken afresh.
    setProp("loop-file", "no");
    if (playCount_ > 1) {
        const QByteArray n = QByteArray::number(playCount_ - 1);
        setProp("loop-file", n.constData());
    }
}

bool MpvPlayer::setPlayCount(int count)
{
    if (!h || count < 1)
        return false;
    playCount_ = count;
    applyPlayCount();
    return true;
}

bool MpvPlayer::setLoop(std::optional<double> a, std::optional<double> b)
{
    if (!h)
        return false;
    if (!a || !b) {
        if (abActive_)
            loopEnd_ = abB_;
        abActive_ = false;
        return writeAbLoop({}, {});
    }
    if (!std::isfinite(*a) || !std::isfinite(*b) || *a < 0 || *b <= *a)
        return false;
    abActive_ = true;
    abA_ = *a;
    abB_ = *b;
    loopEnd_ = *b;
    return writeAbLoop(a, b);
}

// The engine's A-B loop, both points or neither.
bool MpvPlayer::writeAbLoop(std::optional<double> a, std::optional<double> b)
{
    const QByteArray sa = a ? fmtNumber(*a).toLatin1() : QByteArrayLiteral("no");
    const QByteArray sb = b ? fmtNumber(*b).toLatin1() : QByteArrayLiteral("no");
    const bool ok = setProp("ab-loop-a", sa.constData());
    return setProp("ab-loop-b", sb.constData()) && ok;
}

// The engine's "end" cuts the sound on the sample, as the end of its A-B loop does; with
// keep-open it then stays at that point. Not paused by the engine (keep-open-pause off): the
// output still holds the last of the sound, which a pause would keep back from being heard.
// The file's own loop is off meanwhile, or the engine would take the stop for the media's end and
// start over.
// The repeats are the engine's A-B loop with a count, which the engine counts down every time it
// meets the loop's end, the stop too: handed over while the engine still sits at an earlier stop,
// it would spend one on that. So it goes once the seek that follows has landed.
bool MpvPlayer::setStopAt(std::optional<double> end, int repeats, double from)
{
    if (!h)
        return false;
    if (!end) {
        clearStop();
        return true;
    }
    if (!std::isfinite(*end) || *end <= 0 || (repeats != 0 && (!std::isfinite(from) || from < 0 || from >= *end)))
        return false;
    bool ok = true;
    if (!stopAt_ && !restoreAfterSeek_) {
        ok = setProp("loop-file", "no") && ok;
        ok = setProp("keep-open-pause", "no") && ok;
    }
    restoreAfterSeek_ = false;
    disarmStopLoop();
    stopAt_ = *end;
    stopFrom_ = from;
    stopRepeats_ = repeats;
    const QByteArray e = fmtNumber(*end).toLatin1();
    return setProp("end", e.constData()) && ok;
}

void MpvPlayer::armStopLoop()
{
    if (!stopAt_ || stopRepeats_ == 0 || stopLoops_)
        return;
    stopLoops_ = true;
    abActive_ = true;
    abA_ = stopFrom_;
    abB_ = *stopAt_;
    // The count first: at 0 the engine ignores its loop.
    const QByteArray n = stopRepeats_ < 0 ? QByteArrayLiteral("inf") : QByteArray::number(stopRepeats_);
    setProp("ab-loop-count", n.constData());
    writeAbLoop(abA_, abB_);
}

void MpvPlayer::disarmStopLoop()
{
    stopRepeats_ = 0;
    if (!stopLoops_)
        return;
    stopLoops_ = false;
    abActive_ = false;
    writeAbLoop({}, {});
    setProp("ab-loop-count", "inf");
}

// Still at the stop, or about to be, the engine would take the file's loop given back for the
// media's end and start it over: that waits until a seek has taken the engine elsewhere.
void MpvPlayer::clearStop()
{
    if (!h || !stopAt_)
        return;
    disarmStopLoop();
    const std::optional<double> at = engineTimePos();
    const bool atStop = eof_ || !at || *at >= *stopAt_ - kNearStopS;
    stopAt_.reset();
    setProp("end", "none");
    if (atStop)
        restoreAfterSeek_ = true;
    else
        restoreAfterStop();
}

void MpvPlayer::restoreAfterStop()
{
    restoreAfterSeek_ = false;
    setProp("keep-open-pause", "yes");
    applyPlayCount();
}

bool MpvPlayer::setVolume(int percent)
{
    if (!h)
        return false;
    percent = std::clamp(percent, 0, 100);
    volume_ = percent;
    const QByteArray v = QByteArray::number(percent);
    return setProp("volume", v.constData());
}

std::optional<QString> MpvPlayer::engineProperty(const char *name) const
{
    if (!h)
        return std::nullopt;
    char *v = mpv_get_property_string(h, name);
    if (!v)
        return std::nullopt;
    const QString s = QString::fromUtf8(v);
    mpv_free(v);
    return s;
}

std::optional<int> MpvPlayer::volume()
{
    if (!h)
        return std::nullopt;
    return static_cast<int>(std::lround(volume_));
}

bool MpvPlayer::setMute(bool on)
{
    if (!h)
        return false;
    mute_ = on;
    return setProp("mute", on ? "yes" : "no");
}

std::optional<bool> MpvPlayer::mute()
{
    if (!h)
        return std::nullopt;
    return mute_;
}

bool MpvPlayer::setSpeed(double factor)
{
    if (!h || !std::isfinite(factor) || factor < 0.25 || factor > 4.0)
        return false;
    // Speech is stretched by scaletempo2 (WSOLA, ported from Chromium), with a 12 ms window
    // instead of its 20: every jump of the loop starts the filter afresh, and its first window
    // fades in from silence, which at 20 ms left about 3 ms of silence at each seam of a loop of
    // speech. Rubber Band smears the short silences of stop consonants, is silent for about 18 ms
    // after each jump and costs several times the processor time. At the media's own speed no
    // filter is in the chain, so every sample plays as decoded.
    const bool stretch = factor != 1.0;
    const QByteArray v = fmtNumber(factor).toLatin1();
    bool ok = true;
    if (stretch && !stretching_)
        ok = setProp("af", kStretcher);
    ok = setProp("speed", v.constData()) && ok;
    if (!stretch && stretching_)
        ok = setProp("af", "") && ok;
    stretching_ = stretch;
    // An option of the engine, not of the file: the next source plays at it too.
    speed_ = factor;
    return ok;
}

std::optional<double> MpvPlayer::speed()
{
    if (!h)
        return std::nullopt;
    return speed_;
}
