#pragma once
// A damaged file (an mp3 cut short, its header still stating the whole length) makes the engine
// report a length far beyond the sound it holds: a region, the bar and the slider would stand for
// 44 s of which 1.8 s play. Once the file's sound has been decoded whole, this player reports
// the length that plays instead.
#include "player/ForwardingPlayer.h"

#include <optional>

class PlayableLength : public ForwardingPlayer {
public:
    using ForwardingPlayer::ForwardingPlayer;

    // The sound of the source last put, decoded to its end, lasts this long (nullopt: not known).
    void setDecodedLength(std::optional<double> seconds);

    // The engine's length, or the decoded one where that is much shorter.
    std::optional<double> duration() override;
    // A new source: its length is the engine's until its own sound is decoded.
    bool setURL(const QString &url) override;

    // The length that plays, when the engine's length, as last read, is far beyond the sound;
    // nullopt otherwise.
    std::optional<double> cutShort() const { return cutShort_; }

    // The sound ends this much before the stated length at least, in seconds and as a share of
    // it, before the file counts as cut short (a stated length that is merely estimated, as a
    // variable bit rate mp3's without a header, is off by less).
    static constexpr double kShortBySeconds = 1.0;
    static constexpr double kShortByShare = 0.1;
    static bool isCutShort(double stated, double decoded);

private:
    std::optional<double> decoded_;
    std::optional<double> cutShort_;
};
