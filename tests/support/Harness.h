#pragma once
// A stand-alone set of the main window's pieces for command tests: state, FakePlayer,
// FakeDialogs, the file dialog, both text boxes, the drop-down and file lists.
#include "core/AppCtx.h"
#include "core/CommonDialog.h"
#include "media/Media.h"
#include "support/FakeDialogs.h"
#include "support/FakePlayer.h"
#include "player/MpvPlayer.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <utility>

// The main window's pieces around a player of type P, built from playerArgs.
template <class P>
struct WindowPieces {
    template <class... A>
    explicit WindowPieces(A &&...playerArgs) : mp(std::forward<A>(playerArgs)...) {}

    Form1State st;
    P mp;
    FakeDialogs dlg;
    CommonDialog Cd{dlg};
    QWidget window;
    QPlainTextEdit Rtb{&window};
    QPlainTextEdit rtb2{&window};
    QComboBox Combo1{&window};
    FileList File1;
    AppCtx c{st, mp, dlg, Cd, Rtb, rtb2, Combo1, File1, window};
};

// Around FakePlayer, with a scratch folder for the files a test writes.
struct Harness : WindowPieces<FakePlayer> {
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
};

// The same pieces around the real player on the silent output.
struct RealPlayerCtx : WindowPieces<MpvPlayer> {
    RealPlayerCtx() : WindowPieces(QStringLiteral("null")) {}
};

// Whole-file helpers for fixtures.
QByteArray readAll(const QString &path);
void writeAll(const QString &path, const QByteArray &bytes);
