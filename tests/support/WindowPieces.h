#pragma once
// The main window's pieces that commands work on, without the window: state, a player of type P,
// dialogs of type D, the file dialog, both text boxes, the drop-down and file lists.
#include "core/AppCtx.h"
#include "core/CommonDialog.h"
#include "media/Media.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QWidget>
#include <utility>

template <class P, class D>
struct WindowPieces {
    template <class... A>
    explicit WindowPieces(A &&...playerArgs) : mp(std::forward<A>(playerArgs)...) {}

    Form1State st;
    P mp;
    D dlg;
    CommonDialog Cd{dlg};
    QWidget window;
    QPlainTextEdit Rtb{&window};
    QPlainTextEdit rtb2{&window};
    QComboBox Combo1{&window};
    FileList File1;
    AppCtx c{st, mp, dlg, Cd, Rtb, rtb2, Combo1, File1, window};
};
