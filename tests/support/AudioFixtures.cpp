#include "support/AudioFixtures.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <cmath>

bool writeSineWav(const QString &path, double seconds, int sampleRate, int channels, double frequency)
{
    const qint64 frames = static_cast<qint64>(std::llround(seconds * sampleRate));
    const qint64 dataBytes = frames * channels * 2;
    QByteArray out;
    out.reserve(44 + dataBytes);
    auto u32 = [&out](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    auto u16 = [&out](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    out.append("RIFF", 4);
    u32(static_cast<quint32>(36 + dataBytes));
    out.append("WAVEfmt ", 8);
    u32(16);
    u16(1);   // PCM
    u16(static_cast<quint16>(channels));
    u32(static_cast<quint32>(sampleRate));
    u32(static_cast<quint32>(sampleRate * channels * 2));
    u16(static_cast<quint16>(channels * 2));
    u16(16);
    out.append("data", 4);
    u32(static_cast<quint32>(dataBytes));
    for (qint64 i = 0; i < frames; ++i) {
        const double v = 0.3 * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / sampleRate);
        const qint16 s = static_cast<qint16>(std::lround(v * 32767.0));
        for (int ch = 0; ch < channels; ++ch)
            u16(static_cast<quint16>(s));
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(out) == out.size();
}

bool ffmpegConvert(const QString &src, const QString &dst, const QStringList &outputOptions, QString *why)
{
    QProcess p;
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-i"), src};
    args << outputOptions << dst;
    p.start(QStringLiteral("ffmpeg"), args);
    if (!p.waitForStarted(10000)) {
        if (why) *why = QStringLiteral("ffmpeg did not start (is it installed?)");
        return false;
    }
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        if (why) *why = QStringLiteral("ffmpeg did not finish in time");
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (why) *why = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return QFile::exists(dst);
}
