#pragma once
// A player that hands every call on to another one: a wrapper (or a test, or a benchmark)
// overrides only the calls it changes or notes, and the player underneath does the work.
#include "player/Player.h"

class ForwardingPlayer : public Player {
public:
    explicit ForwardingPlayer(Player &inner) : mp(inner) {}
    Player &mp;

    bool setURL(const QString &u) override { return mp.setURL(u); }
    std::optional<QString> URL() const override { return mp.URL(); }
    QString sourceFile() const override { return mp.sourceFile(); }
    bool play() override { return mp.play(); }
    bool pause() override { return mp.pause(); }
    bool stop() override { return mp.stop(); }
    std::optional<double> currentPosition() override { return mp.currentPosition(); }
    bool setCurrentPosition(double s) override { return mp.setCurrentPosition(s); }
    std::optional<double> duration() override { return mp.duration(); }
    std::optional<int> playState() override { return mp.playState(); }
    bool setPlayCount(int n) override { return mp.setPlayCount(n); }
    bool setLoop(std::optional<double> a, std::optional<double> b) override { return mp.setLoop(a, b); }
    bool setStopAt(std::optional<double> e, int repeats, double from) override { return mp.setStopAt(e, repeats, from); }
    void setEventListener(std::function<void()> l) override { mp.setEventListener(std::move(l)); }
    bool setSpeed(double f) override { return mp.setSpeed(f); }
    std::optional<double> speed() override { return mp.speed(); }
    bool setVolume(int p) override { return mp.setVolume(p); }
    std::optional<int> volume() override { return mp.volume(); }
    bool setMute(bool on) override { return mp.setMute(on); }
    std::optional<bool> mute() override { return mp.mute(); }
};
