#pragma once
// A player whose every answer the test sets, and which records what it was asked to do.
#include "player/Player.h"
#include <QStringList>
#include <vector>

class FakePlayer : public Player {
public:
    // What the player reports; nullopt makes the read fail.
    std::optional<QString> url = QString();
    std::optional<double> position = 0.0;
    std::optional<double> dur = 0.0;
    std::optional<int> state = PlayStateValue::Undefined;
    // States returned by successive playState() reads before falling back to `state`.
    std::vector<std::optional<int>> stateSequence;
    // Positions returned by successive currentPosition() reads before falling back to `position`.
    std::vector<std::optional<double>> positionSequence;
    bool failSetters = false;

    // What was asked.
    std::vector<double> seeks;
    QStringList calls;   // "play", "pause", "stop", "url:<u>", "seek:<t>", "playCount:<n>", "stopAt:…"
    int playCount = 1;
    int vol = 50;
    bool muted = false;

    bool setURL(const QString &u) override;
    std::optional<QString> URL() const override { return url; }
    // Resolved when a source is put, as the engine does.
    QString source;
    QString sourceFile() const override { return source; }
    bool play() override;
    bool pause() override;
    bool stop() override;
    std::optional<double> currentPosition() override;
    bool setCurrentPosition(double s) override;
    std::optional<double> duration() override { return dur; }
    std::optional<int> playState() override;
    bool setPlayCount(int n) override;
    // The engine "reports something": calls what the window registered.
    void setEventListener(std::function<void()> l) override { listener = std::move(l); }
    void emitEvent() { if (listener) listener(); }
    std::function<void()> listener;
    // The engine loop last handed over (nullopt: none).
    std::optional<double> loopA, loopB;
    bool setLoop(std::optional<double> a, std::optional<double> b) override
    {
        if (failSetters) return false;
        loopA = a; loopB = b;
        return true;
    }
    // The stop last handed over, and its repeats back to stopFrom; recorded in calls as
    // "stopAt:<end>" ("stopAt:<end>x<repeats>from<from>" with repeats), "stopAt:none".
    std::optional<double> stopAt;
    int stopRepeats = 0;
    double stopFrom = 0;
    bool setStopAt(std::optional<double> e, int repeats, double from) override;
    // Volume and mute commands asked for, failed ones too.
    int volumeSets = 0, muteSets = 0;
    double spd = 1.0;
    bool setSpeed(double f) override { if (failSetters) return false; spd = f; return true; }
    std::optional<double> speed() override { return spd; }
    bool setVolume(int p) override { ++volumeSets; if (failSetters) return false; vol = p; return true; }
    std::optional<int> volume() override { return vol; }
    bool setMute(bool on) override { ++muteSets; if (failSetters) return false; muted = on; return true; }
    std::optional<bool> mute() override { return muted; }
};
