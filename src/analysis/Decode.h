#pragma once
// Decoding a media file's sound into 10 ms frames (see Frames.h) with FFmpeg's libraries.
// Plain C++, blocking: the caller runs it in a thread of its own.
#include "analysis/Frames.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

namespace analysis {

enum class Outcome {
    Done,         // the whole sound was read (a damaged stretch is skipped)
    Cancelled,    // `cancel` was set; the frames given so far stand
    Unreadable,   // no file, no sound in it, or no decoder for it
};

struct DecodeSink {
    // The length the container states, seconds; called at most once, before any frames.
    std::function<void(double seconds)> length;
    // The next frames in order, and beside each the energy code (Frames.h) of its high band (the
    // second difference of the samples): what finding sentences needs and the
    // waveform does not, so it is not a part of the Frame. Called as the sound is decoded.
    std::function<void(const Frame *frames, const std::uint8_t *high, std::size_t count)> frames;
};

// FFmpeg's own messages silenced, for the whole process: a damaged file would otherwise print
// its complaints to the terminal. Called once, at the start.
void quietDecoderLog();

// Decodes the first sound stream of the file at path, downmixed to mono. Checks `cancel`
// between packets and while the file is read, so that setting it ends the call at once.
Outcome decodeFile(const std::string &path, const std::atomic<bool> &cancel, const DecodeSink &sink);

}  // namespace analysis
