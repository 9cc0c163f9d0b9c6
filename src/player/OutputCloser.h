#pragma once
// While playing, the output stream runs on through seeks and pauses (fed silence), so the sound
// goes on from the very sample it stopped on; but a stream fed silence keeps mpv's output thread
// and the sound server's client waking about 130 times a second. Held by the user (paused or
// stopped) for a while, the output is closed instead, so a held program costs nothing; it is
// opened again, running on, before playback goes on.
// Not before the hold has settled: reopening restarts the engine where it is at that moment, and
// a seek still on its way (a stop's return to the start) would be lost to it. The retry runs on
// the hold's own timer, so whatever ends the hold or begins another cancels it.
#include <QTimer>
#include <functional>

class OutputCloser {
public:
    struct Hooks {
        std::function<bool()> held;      // playback is held by the user
        std::function<bool()> settled;   // nothing is on its way that closing would lose
        // Closes (true) or opens (false) the output; keepPosition: the engine is put back where
        // it is held, since it restarts from what it had decoded, ahead of what was heard.
        std::function<void(bool closed, bool keepPosition)> apply;
    };
    explicit OutputCloser(Hooks hooks);

    // How long a hold lasts before the output is closed.
    static constexpr int kCloseAfterMs = 30000;
    void setCloseAfter(int ms) { closeAfterMs_ = ms; }

    // A hold began: the output is closed once it has lasted.
    void holdBegan();
    // The hold is over (playback goes on, or another source starts): the output is opened
    // again if it was closed. keepPosition as for Hooks::apply.
    void holdEnded(bool keepPosition = true);
    bool closed() const { return closed_; }

private:
    static constexpr int kRetryMs = 100;
    void closeWhenSettled();

    Hooks hooks_;
    QTimer timer_;
    int closeAfterMs_ = kCloseAfterMs;
    bool closed_ = false;
};
