/*
 * Stands in for a Player where nothing plays: each setter answers false and each getter gives
 * nullopt, so callers skip their steps, and the event listener keeps Player's default, which
 * reports nothing.
 */
#pragma once
// A player that is not there: every operation fails. For code that needs a Player but plays
// nothing (text benchmarks, fuzzing the text commands).
#include "player/Player.h"

class NoPlayer : public Player {
public:
    bool setURL(const QString &) override { return false; }
    // URL answers an empty string rather than nullopt, which Player gives as the source before any
    // is put, so a caller sees no source rather than a failed read.
    std::optional<QString> URL() const override { return QString(); }
    QString sourceFile() const override { return {}; }
    bool play() override { return false; }
    bool pause() override { return false; }
    bool stop() override { return false; }
    std::optional<double> currentPosition() override { return std::nullopt; }
    bool setCurrentPosition(double) override { return false; }
    std::optional<double> duration() override { return std::nullopt; }
    std::optional<int> playState() override { return std::nullopt; }
    bool setPlayCount(int) override { return false; }
    bool setLoop(std::optional<double>, std::optional<double>) override { return false; }
    bool setStopAt(std::optional<double>, int, double) override { return false; }
    bool setSpeed(double) override { return false; }
    std::optional<double> speed() override { return std::nullopt; }
    bool setVolume(int) override { return false; }
    std::optional<int> volume() override { return std::nullopt; }
    bool setMute(bool) override { return false; }
    std::optional<bool> mute() override { return std::nullopt; }
};
