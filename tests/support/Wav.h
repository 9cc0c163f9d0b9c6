#pragma once
// WAV files made by the tests and benchmarks themselves: 16-bit PCM, little-endian. Header-only,
// so a benchmark can use it without the test framework.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <cmath>

// The 44-byte header of a 16-bit PCM WAV whose data chunk claims dataBytes (a damaged file may
// claim more than it holds).
inline QByteArray wavHeader(int sampleRate, int channels, quint32 dataBytes)
{
    QByteArray h;
    auto u32 = [&h](quint32 v) { char b[4]; qToLittleEndian(v, b); h.append(b, 4); };
    auto u16 = [&h](quint16 v) { char b[2]; qToLittleEndian(v, b); h.append(b, 2); };
    h.append("RIFF", 4);
    u32(36 + dataBytes);
    h.append("WAVEfmt ", 8);
    u32(16);
    u16(1);   // PCM
    u16(quint16(channels));
    u32(quint32(sampleRate));
    u32(quint32(sampleRate * channels * 2));
    u16(quint16(channels * 2));
    u16(16);
    h.append("data", 4);
    u32(dataBytes);
    return h;
}

// `frames` frames of samples, sample(frame, channel) each, as the data chunk holds them.
template <class Sample>
QByteArray pcm16(qint64 frames, int channels, Sample sample)
{
    QByteArray out(qsizetype(frames * channels * 2), Qt::Uninitialized);
    char *p = out.data();
    for (qint64 i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch, p += 2)
            qToLittleEndian(quint16(qint16(sample(i, ch))), p);
    return out;
}

// The whole file; false when it cannot be written.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A sine at 0.3 of full scale on every channel; false when the file cannot be written.
inline bool writeSineWav(const QString &path, double seconds, int sampleRate = 44100, int channels = 1,
                         double frequency = 440.0)
{
    const qint64 frames = std::llround(seconds * sampleRate);
    const auto sine = [&](qint64 i, int) {
        return std::lround(0.3 * 32767.0 * std::sin(2.0 * M_PI * frequency * double(i) / sampleRate));
    };
    return writeBytes(path, wavHeader(sampleRate, channels, quint32(frames * channels * 2)) +
                                pcm16(frames, channels, sine));
}
