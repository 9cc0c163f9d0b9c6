#pragma once
// What the program needs of a media player. Every operation can fail (no media, no engine):
// a getter then returns nullopt and a setter false, and the caller skips its step.
//
// A setter's true means the request was taken, not that it has taken effect: a player on an
// engine of its own hands the request over and does not wait for the engine's answer (the
// window's thread never waits on the engine). Such a player checks a request before handing it
// over and answers false for what the engine would refuse; what the engine does after that is
// told by the getters (and the event listener), not by the setter's answer. A caller that must
// know a request took effect reads it back.
#include <QString>
#include <functional>
#include <optional>

namespace PlayStateValue {
constexpr int Undefined = 0;      // no media
constexpr int Stopped = 1;
constexpr int Paused = 2;
constexpr int Playing = 3;
constexpr int Buffering = 6;
constexpr int Transitioning = 9;  // opening
constexpr int Ready = 10;
}

class Player {
public:
    virtual ~Player() = default;

    // The source as last put; empty before any. Putting one opens it and plays it at once.
    // The source is put even when it cannot be played; the answer says whether it is opening
    // (or, put empty, whether the old one was let go). What only the opening itself can tell
    // (a missing or unreadable file) shows afterwards as state Undefined.
    virtual bool setURL(const QString &url) = 0;
    virtual std::optional<QString> URL() const = 0;
    // The local file the engine was given for the source last put (a .ram playlist's target,
    // read once, when the source was put); empty for a stream or nothing playable.
    virtual QString sourceFile() const = 0;

    virtual bool play() = 0;
    virtual bool pause() = 0;
    // Keeps the media loaded at position 0 in state Stopped; play() starts it again.
    virtual bool stop() = 0;

    // Seconds from the media's start. A read right after a put returns the new position.
    virtual std::optional<double> currentPosition() = 0;
    virtual bool setCurrentPosition(double seconds) = 0;
    virtual std::optional<double> duration() = 0;
    virtual std::optional<int> playState() = 0;

    // Media that reaches its end plays again from its start, up to this many plays in all.
    virtual bool setPlayCount(int count) = 0;

    // Repeats a to b sample-exactly inside the engine (no poll, no gap), or stops doing so
    // when either is nullopt. The monitor decides the region; the engine executes the jump.
    virtual bool setLoop(std::optional<double> a, std::optional<double> b) = 0;

    // Playback goes no further than `end`: the sound ends on that very sample and the output
    // runs on, silent, so what a seek plays next still starts on its own sample. With repeats,
    // from the next seek on the engine first goes back from `end` to `from` that many times
    // (< 0: for ever), on the sample and with no gap, as its loop does. At the stop the state
    // still reads playing: the caller pauses or seeks. nullopt: no stop. Another source clears it.
    virtual bool setStopAt(std::optional<double> end, int repeats, double from) = 0;

    // Called on the GUI thread whenever the engine reported something of its own (a state
    // change, a jump, the end of the media, a new file), so a resting monitor can wake up.
    // Players that report nothing of their own keep the default.
    virtual void setEventListener(std::function<void()> listener) { (void)listener; }

    // Playback speed, 1.0 the media's own; the pitch stays as recorded. Positions, lengths and
    // loop points stay in media seconds at any speed. Kept when another source is put.
    virtual bool setSpeed(double factor) = 0;
    virtual std::optional<double> speed() = 0;

    // The control panel's extras.
    virtual bool setVolume(int percent) = 0;
    virtual std::optional<int> volume() = 0;
    virtual bool setMute(bool on) = 0;
    virtual std::optional<bool> mute() = 0;
};
