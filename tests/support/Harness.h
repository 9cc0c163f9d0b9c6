#pragma once
// A stand-alone set of the main window's pieces for command tests: state, FakePlayer,
// FakeDialogs, the file dialog, both text boxes, the drop-down and file lists.
#include "player/MpvPlayer.h"
#include "support/FakeDialogs.h"
#include "support/FakePlayer.h"
#include "support/WindowPieces.h"

#include <QTemporaryDir>
#include <optional>
#include <sys/types.h>

// Around FakePlayer, with a scratch folder for the files a test writes.
struct Harness : WindowPieces<FakePlayer, FakeDialogs> {
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
};

// The same pieces around the real player on the silent output.
struct RealPlayerCtx : WindowPieces<MpvPlayer, FakeDialogs> {
    RealPlayerCtx() : WindowPieces(QStringLiteral("null")) {}
};

// Waits up to deadlineMs for a forked child to end and gives its wait status; a child still
// running then is killed and reaped, and the answer is nullopt.
std::optional<int> waitChild(pid_t pid, int deadlineMs = 60000);

// Whole-file helpers for fixtures.
QByteArray readAll(const QString &path);
void writeAll(const QString &path, const QByteArray &bytes);
