#pragma once
// Audio made by the tests themselves: a sine written as WAV, other formats through ffmpeg.
#include <QString>
#include <QStringList>

// 16-bit PCM sine; false when the file cannot be written.
bool writeSineWav(const QString &path, double seconds, int sampleRate = 44100, int channels = 1,
                  double frequency = 440.0);

// Runs ffmpeg on src with the given output options, writing dst. Bounded wait; on failure
// returns false and puts ffmpeg's complaint (or why it did not run) into *why.
bool ffmpegConvert(const QString &src, const QString &dst, const QStringList &outputOptions,
                   QString *why = nullptr);
