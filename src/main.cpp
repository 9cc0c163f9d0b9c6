#include "app/EndSignals.h"
#include "app/Form1.h"
#include "app/QtDialogs.h"
#include "app/QtTexts.h"
#include "app/Settings.h"
#include "player/MpvPlayer.h"
#include "text/Recovery.h"

#include <QApplication>
#include <QFont>
#include <QStandardPaths>
#include <QTimer>
#include <clocale>

int main(int argc, char *argv[])
{
    // The window's updates while playing are a few digits and a slider's handle: sent to the
    // X server as they are, they cost less than a shared-memory image, which needs a round trip
    // to the server before every paint.
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    installChineseQtTexts(app);
    // The window's default font: 宋体 at 9 points where it exists, else a Chinese sans of that size.
    QFont ui;
    ui.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                    QStringLiteral("Noto Sans CJK SC")});
    ui.setPointSize(9);
    QApplication::setFont(ui);

    MpvPlayer player;
    QtDialogs dialogs;
    // Settings.set lies beside the program; an installed program whose folder the user cannot
    // write keeps it in the user's configuration folder instead.
    const QString settingsDir = settings::chooseDir(
        QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation), settings::programFolderWritable);
    Form1 w(player, dialogs, settingsDir);
    dialogs.setOwner(&w);
    // The speed last chosen, in a file of our own in the user's configuration folder.
    w.rememberSpeedIn(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                      + QStringLiteral("/playback-speed"));
    w.rememberDrillIn(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                      + QStringLiteral("/sentence-drill"));
    // Unsaved text is kept in the user's state folder; copies an earlier run left behind are
    // offered once the window is up.
    text::Recovery recovery(w.ctx(), text::recoveryFolder());
    w.recovery = &recovery;
    EndSignals endSignals;
    QObject::connect(&endSignals, &EndSignals::received, &w, &Form1::endBySignal);
    w.show();
    QTimer::singleShot(0, &recovery, &text::Recovery::start);
    return app.exec();
}
