#pragma once
// A stand-alone set of the main window's pieces for command tests: state, FakePlayer,
// FakeDialogs, the file dialog, both text boxes, the drop-down and file lists.
#include "app/AppCtx.h"
#include "app/CommonDialog.h"
#include "media/Media.h"
#include "support/FakeDialogs.h"
#include "support/FakePlayer.h"
#include "player/MpvPlayer.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QWidget>

struct Harness {
    Form1State st;
    FakePlayer mp;
    FakeDialogs dlg;
    CommonDialog Cd{dlg};
    QWidget window;
    QPlainTextEdit Rtb{&window};
    QPlainTextEdit rtb2{&window};
    QComboBox Combo1{&window};
    FileList File1;
    AppCtx c{st, mp, dlg, Cd, Rtb, rtb2, Combo1, File1, window};
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
};

// The same pieces around the real player on the silent output.
struct RealPlayerCtx {
    Form1State st;
    MpvPlayer mp{QStringLiteral("null")};
    FakeDialogs dlg;
    CommonDialog Cd{dlg};
    QWidget window;
    QPlainTextEdit Rtb{&window};
    QPlainTextEdit rtb2{&window};
    QComboBox Combo1{&window};
    FileList File1;
    AppCtx c{st, mp, dlg, Cd, Rtb, rtb2, Combo1, File1, window};
};

// Whole-file helpers for fixtures.
QByteArray readAll(const QString &path);
void writeAll(const QString &path, const QByteArray &bytes);
