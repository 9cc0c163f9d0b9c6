#pragma once
// The whole main window around a FakePlayer and scripted dialogs, its settings file in a scratch
// folder; and the program's own event loop for tests of how it ends.
#include "app/Form1.h"
#include "support/FakeDialogs.h"
#include "support/FakePlayer.h"

#include <QTemporaryDir>

struct FakeWindow {
    QTemporaryDir dir;
    FakePlayer mp;
    FakeDialogs dlg;
    Form1 w{mp, dlg, dir.path()};
};

// Runs the application's event loop as the program does, until closing the last window ends
// it; should nothing end it within deadlineMs, it ends with 1.
int execUntilLastWindowCloses(int deadlineMs = 10000);
