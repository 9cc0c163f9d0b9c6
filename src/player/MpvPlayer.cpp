#include "player/MpvPlayer.h"

MpvPlayer::MpvPlayer(const QString &, QObject *parent) : QObject(parent) {}
MpvPlayer::~MpvPlayer() = default;
bool MpvPlayer::setURL(const QString &url) { url_ = url; return true; }
std::optional<QString> MpvPlayer::URL() const { return url_; }
bool MpvPlayer::play() { return false; }
bool MpvPlayer::pause() { return false; }
bool MpvPlayer::stop() { return false; }
std::optional<double> MpvPlayer::currentPosition() { return std::nullopt; }
bool MpvPlayer::setCurrentPosition(double) { return false; }
std::optional<double> MpvPlayer::duration() { return std::nullopt; }
std::optional<int> MpvPlayer::playState() { return 0; }
bool MpvPlayer::setPlayCount(int) { return false; }
bool MpvPlayer::setLoop(std::optional<double>, std::optional<double>) { return false; }
bool MpvPlayer::setVolume(int) { return false; }
std::optional<int> MpvPlayer::volume() { return std::nullopt; }
bool MpvPlayer::setMute(bool) { return false; }
std::optional<bool> MpvPlayer::mute() { return std::nullopt; }
