#pragma once
// The player on libmpv: audio only, plays a new source at once, loops the media play-count times.
// One object owns the handle; mpv's events are drained on the GUI thread and kept as a cached
// state, so the 20 ms tick reads plain members.
#include "player/Player.h"
#include "player/OutputCloser.h"
#include "player/PositionClock.h"
#include "player/SeekTracker.h"
#include <QObject>
#include <atomic>
#include <cstdint>

struct mpv_handle;
struct mpv_event;
struct mpv_event_end_file;
struct mpv_event_property;

class MpvPlayer : public QObject, public Player {
    Q_OBJECT
public:
    // audioOutput: mpv's "ao" option; empty for the default. Tests pass "null".
    explicit MpvPlayer(const QString &audioOutput = QString(), QObject *parent = nullptr);
    ~MpvPlayer() override;

    bool setURL(const QString &url) override;
    std::optional<QString> URL() const override;
    QString sourceFile() const override { return source_.startsWith(QLatin1Char('/')) ? source_ : QString(); }
    bool play() override;
    bool pause() override;
    bool stop() override;
    std::optional<double> currentPosition() override;
    bool setCurrentPosition(double seconds) override;
    std::optional<double> duration() override;
    std::optional<int> playState() override;
    bool setPlayCount(int count) override;
    bool setLoop(std::optional<double> a, std::optional<double> b) override;
    bool setStopAt(std::optional<double> end, int repeats, double from) override;
    bool setSpeed(double factor) override;
    std::optional<double> speed() override;
    bool setVolume(int percent) override;
    std::optional<int> volume() override;
    bool setMute(bool on) override;
    std::optional<bool> mute() override;
    void setEventListener(std::function<void()> listener) override { listener_ = std::move(listener); }

    // False when libmpv could not be started; every operation then fails.
    bool isValid() const { return h != nullptr; }
    // True while the output is closed because the user has held playback for a while.
    bool outputClosed() const { return closer_.closed(); }
    // How long a hold (pause or stop) lasts before the output is closed. Going on from an open
    // output continues on the very sample the sound stopped on; from a closed one the engine is
    // put back where it reported the hold, which is what the output had still to play at the
    // pause (about 0.1 s) before that sample, so that much is heard again. Long enough for a
    // pause to type a sentence; shorter in tests.
    static constexpr int kCloseOutputAfterMs = OutputCloser::kCloseAfterMs;
    void setCloseOutputAfter(int ms) { closer_.setCloseAfter(ms); }

    // The engine's own current value of a property, as text (nullopt when it has none): what it
    // really does, not what this object last asked of it.
    std::optional<QString> engineProperty(const char *name) const;

    // Called from mpv's threads: schedules one drain of the event queue on ours.
    void postDrain();

private slots:
    void drainEvents();

private:
    // What the engine reports, one kind of event each.
    void handleEvent(const mpv_event &ev);
    void fileStarting();
    void fileLoaded();
    void fileEnded(const mpv_event_end_file *ef);
    void commandAnswered(uint64_t id, int error);
    void propertyChanged(const mpv_event_property &p);
    void endReached();
    bool endIsTheLoopsEnd(double at) const;

    bool command(std::initializer_list<const char *> args, uint64_t replyId = 0);
    bool setProp(const char *name, const char *value);
    void issueSeek(double t);
    void applyPlayCount();
    void clearStop();
    void disarmStopLoop();
    bool writeAbLoop(std::optional<double> a, std::optional<double> b);
    void armStopLoop();
    void restoreAfterStop();
    void switchOutput(bool closed, bool keepPosition);
    std::optional<double> engineTimePos() const;
    PositionClock::Engine clockInputs() const;
    bool opening() const { return state_ == State::Opening || state_ == State::OpeningStopped; }
    bool open() const { return state_ == State::Open || state_ == State::Stopped; }
    bool stopped() const { return state_ == State::Stopped || state_ == State::OpeningStopped; }
    bool hasSource() const { return opening() || open(); }

    mpv_handle *h = nullptr;
    std::atomic<bool> wakePosted_{false};

    std::function<void()> listener_;

    QString url_;             // exactly as put
    QString source_;          // what it names for the engine
    QByteArray ao_;           // the outputs mpv tries, in order
    int playCount_ = 1;

    // Where the source is. Stopped: held at a position in state Stopped, as the program expects
    // of stop and of the last play's end; a stop while opening holds the media once it is open.
    enum class State {
        NoMedia,          // none put, or put empty
        Failed,           // the last source could not be opened
        Opening,          // a loadfile is on its way, the media not yet open
        OpeningStopped,
        Open,
        Stopped,
    };
    State state_ = State::NoMedia;

    // Cached engine state.
    bool paused_ = false;
    bool userPaused_ = false; // paused or stopped by a command, not by the engine
    bool eof_ = false;
    bool buffering_ = false;
    double duration_ = -1;    // < 0: unknown
    double volume_ = 50;
    double speed_ = 1.0;
    bool stretching_ = false;   // our pitch-keeping filter is in the chain
    bool mute_ = false;
    int loadsInFlight_ = 0;

    SeekTracker seeks_;
    OutputCloser closer_;
    // The position reported between and after the engine's reads.
    PositionClock clock_;

    // The engine's own loop, as last handed over. loopEnd_ stays after the loop is cleared, until
    // the engine has passed it: the engine may meet it just as the loop goes away.
    bool abActive_ = false;
    double abA_ = 0, abB_ = 0;
    std::optional<double> loopEnd_;

    // Where the engine holds playback ("end"); the loop back to stopFrom_ that comes first, handed
    // over once the next seek has landed, and whether it has been.
    std::optional<double> stopAt_;
    double stopFrom_ = 0;
    int stopRepeats_ = 0;
    bool stopLoops_ = false;
    // The file's loop and the pause at the media's end wait for the engine to leave the stop.
    bool restoreAfterSeek_ = false;
};
