#include "app/Form1.h"
#include "app/QtDialogs.h"
#include "app/Settings.h"
#include "player/MpvPlayer.h"

#include <QApplication>
#include <QStandardPaths>
#include <clocale>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Velmora"));

    MpvPlayer player;
    QtDialogs dialogs;
    // Settings.set lies beside the program; an installed program whose folder the user cannot
    // write keeps it in the user's configuration folder instead.
    const QString settingsDir = settings::chooseDir(
        QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation), settings::folderWritable);
    Form1 w(player, dialogs, settingsDir);
    dialogs.setOwner(&w);
    w.show();
    return app.exec();
}
