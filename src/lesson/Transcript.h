#pragma once
// A lesson's sentences as its timed transcript gives them: each line with its times in the
// recording, its text and, where the file has one, its translation.
#include <QString>
#include <optional>
#include <vector>

namespace lesson {

struct Line {
    double start = 0;       // seconds into the recording
    double end = 0;         // seconds; > start
    QString text;
    QString translation;    // empty where the file gives none
};

using Transcript = std::vector<Line>;

// The line being heard at t (seconds): the last line that starts at or before t, while t is
// before its end; nullopt in a pause or before the first line. Lines are in time order.
std::optional<int> lineAt(const Transcript &lines, double t);

} // namespace lesson
