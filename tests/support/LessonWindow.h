#pragma once
// The whole window on the real player (its sound going nowhere), shown and active, for tests that
// open a lesson made at test time and wait for its analysis.
#include "app/Form1.h"
#include "media/Media.h"
#include "player/MpvPlayer.h"
#include "support/FakeDialogs.h"

#include <QTest>

struct LessonWindow {
    MpvPlayer mp{QStringLiteral("null")};
    FakeDialogs dlg;
    Form1 w;

    explicit LessonWindow(const QString &settingsDir) : w(mp, dlg, settingsDir)
    {
        w.show();
        w.activateWindow();
    }
    bool active() { return QTest::qWaitForWindowActive(&w); }
    // Opens the file as the program does; true once its sound is analysed.
    bool openAnalysed(const QString &path)
    {
        media::LoadAudio(w.ctx(), path);
        return QTest::qWaitFor([&] { return !w.analysis().running() && !w.analysis().frames().empty(); }, 60000);
    }
};
