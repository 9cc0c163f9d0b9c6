#pragma once
// The player on libmpv: audio only, plays a new source at once, loops the media play-count times.
#include "player/Player.h"
#include <QObject>

struct mpv_handle;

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

private:
    mpv_handle *h = nullptr;
    QString url_;
};
