#include "app/Form1.h"
#include "app/QtDialogs.h"
#include "player/MpvPlayer.h"

#include <QApplication>
#include <clocale>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Velmora"));

    MpvPlayer player;
    QtDialogs dialogs;
    Form1 w(player, dialogs, QCoreApplication::applicationDirPath());
    dialogs.setOwner(&w);
    w.show();
    return app.exec();
}
