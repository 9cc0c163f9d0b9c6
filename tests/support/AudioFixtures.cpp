/*
 * Converts an audio file for a test by running ffmpeg as a child process with bounded waits. Each
 * way it can fail returns false and, when asked, gives the reason through the optional
 * out-parameter.
 */
#include "support/AudioFixtures.h"

#include <QFile>
#include <QProcess>

bool ffmpegConvert(const QString &src, const QString &dst, const QStringList &outputOptions, QString *why)
{
    QProcess p;
    // -y overwrites dst, -nostdin keeps ffmpeg from waiting on input, and only error-level
    // messages reach stderr, which is what *why reports.
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-i"), src};
    args << outputOptions << dst;
    p.start(QStringLiteral("ffmpeg"), args);
    if (!p.waitForStarted(10000)) {
        if (why) *why = QStringLiteral("ffmpeg did not start (is it installed?)");
        return false;
    }
    if (!p.waitForFinished(60000)) {
        // After a minute ffmpeg is killed and given up to five more seconds to exit before the
        // call reports the timeout.
        p.kill();
        p.waitForFinished(5000);
        if (why) *why = QStringLiteral("ffmpeg did not finish in time");
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (why) *why = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    // A zero exit is not enough: success also needs dst to exist on disk.
    return QFile::exists(dst);
}
