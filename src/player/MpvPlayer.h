#pragma once
// The player on libmpv: audio only, plays a new source at once, loops the media play-count times.
// One object owns the handle; mpv's events are drained on the GUI thread and kept as a cached
// state, so the 20 ms tick reads plain members.
#include "player/Player.h"
#include <QObject>
#include <atomic>
#include <cstdint>

struct mpv_handle;
struct mpv_event;

class MpvPlayer : public QObject, public Player {
    Q_OBJECT
public:
    // audioOutput: mpv's "ao" option; empty for the default. Tests pass "null".
    explicit MpvPlayer(const QString &audioOutput = QString(), QObject *parent = nullptr);
    ~MpvPlayer() override;

    bool setURL(const QString &url) override;
    std::optional<QString> URL() const override;
    bool play() override;
    bool pause() override;
    bool stop() override;
    std::optional<double> currentPosition() override;
    bool setCurrentPosition(double seconds) override;
    std::optional<double> duration() override;
    std::optional<int> playState() override;
    bool setPlayCount(int count) override;
    bool setLoop(std::optional<double> a, std::optional<double> b) override;
    bool setVolume(int percent) override;
    std::optional<int> volume() override;
    bool setMute(bool on) override;
    std::optional<bool> mute() override;
    void setEventListener(std::function<void()> listener) override { listener_ = std::move(listener); }

    // False when libmpv could not be started; every operation then fails.
    bool isValid() const { return h != nullptr; }

    // Called from mpv's threads: schedules one drain of the event queue on ours.
    void postDrain();

    // What a source names for the engine: a local path for "file://" sources (taken literally,
    // no percent decoding), the target of a .ram metafile, or the text itself for streams.
    // Empty when there is nothing playable (a folder, an empty or unreadable .ram).
    static QString resolveSource(const QString &url);
    // The first entry of a RealAudio metafile (.ram), resolved against its folder; empty if none.
    static QString readRam(const QString &path, int depth = 0);

private slots:
    void drainEvents();

private:
    void handleEvent(const mpv_event &ev);
    void load();
    bool command(std::initializer_list<const char *> args, uint64_t replyId = 0);
    bool setProp(const char *name, const char *value);
    void issueSeek(double t);
    void applyPlayCount();
    void quietOutput(bool quiet);
    double heardPosition(double raw);
    bool loopEndTakenForFileEnd() const;
    bool playingSteadily() const;
    bool clearOfJumps(double raw) const;

    mpv_handle *h = nullptr;
    std::atomic<bool> wakePosted_{false};

    std::function<void()> listener_;

    QString url_;             // exactly as put
    int playCount_ = 1;

    // Cached engine state.
    bool loading_ = false;    // a loadfile is on its way, the media not yet open
    bool loaded_ = false;     // media open
    bool failed_ = false;     // the last source could not be opened
    bool stopped_ = false;    // held at a position in state Stopped
    bool paused_ = false;
    bool userPaused_ = false; // paused or stopped by a command, not by the engine
    bool outputQuiet_ = false; // the output stream is closed while the user holds playback
    bool eof_ = false;
    bool buffering_ = false;
    double duration_ = -1;    // < 0: unknown
    double volume_ = 50;
    bool mute_ = false;
    int loadsInFlight_ = 0;

    // A seek the engine has not finished: reads of the position return its target.
    bool seekPending_ = false;
    bool seekQueued_ = false;     // the engine accepted the latest seek command
    bool seekBeforeOpen_ = false; // to be issued once the media is open
    double seekTarget_ = 0;
    uint64_t seekId_ = 0;

    // The position last served (read from the engine, or carried forward from such a read by
    // the clock), reused within a few milliseconds.
    double posCache_ = 0;
    bool posValid_ = false;
    qint64 posReadAt_ = -1000000;
    qint64 realReadAt_ = -1000000;   // when the engine itself was last read
    double lastReported_ = 0;

    // After a seek has landed: the engine may read short of it for a while.
    bool floorActive_ = false;
    double floor_ = 0;

    // The engine's own loop, as last handed over.
    bool abActive_ = false;
    double abA_ = 0, abB_ = 0;
    qint64 abClearedAt_ = -10000000;
};
