#pragma once
// Audio made by the tests themselves: a sine written as WAV, other formats through ffmpeg.
#include "support/Wav.h"
#include <QString>
#include <QStringList>

// Runs ffmpeg on src with the given output options, writing dst. Bounded wait; on failure
// returns false and puts ffmpeg's complaint (or why it did not run) into *why.
bool ffmpegConvert(const QString &src, const QString &dst, const QStringList &outputOptions,
                   QString *why = nullptr);
