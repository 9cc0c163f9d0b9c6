/*
 * Process and file helpers for the tests. They give a polled wait for a forked child, and
 * whole-file reads and writes that throw std::runtime_error on failure.
 */
#include "support/Harness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>
#include <stdexcept>
#include <sys/wait.h>

std::optional<int> waitChild(pid_t pid, int deadlineMs)
{
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    for (;;) {
        // With WNOHANG the call returns 0 while the child still runs, so the loop polls every 5 ms
        // until the deadline.
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return status;
        // A negative result, such as a pid that is not our child, gives nullopt at once.
        if (r < 0)
            return std::nullopt;
        if (clock.elapsed() > deadlineMs) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        QThread::msleep(5);
    }
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed open and a short write both count as failure.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}
