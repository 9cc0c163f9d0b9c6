#pragma once
// What the program sets up between making the application and running it, apart from main so
// that the tests run the very same steps.
#include <QFont>
#include <QString>
#include <memory>

class QApplication;
class Dialogs;
class Form1;
class Player;

namespace startup {

struct Places {
    QString programDir;     // the folder that holds the program file
    QString configDir;      // the user's configuration folder for the program (XDG)
    QString translations;   // Qt's own translations
};

// Where the program looks for each, on this system.
Places standardPlaces();

// C numerics (libmpv refuses to start otherwise), the program's name, Qt's own texts in Chinese
// and the window's default font. A Chinese catalogue that cannot be loaded leaves Qt's dialogs
// in English: that is told on the standard error (Qt's warning), the program goes on, and the
// answer is false.
bool prepareApplication(QApplication &app, const QString &translations);
// That default font: 宋体 at 9 points where it exists, else a Chinese sans of that size.
QFont uiFont();

// The main window as the program opens it: Settings.set beside the program (or in the
// configuration folder where the program's folder cannot be written), the playback speed last
// chosen taken from our own file in the configuration folder and every change written to it.
std::unique_ptr<Form1> openMainWindow(Player &player, Dialogs &dialogs, const Places &places);

// Our own file of the playback speed, in the configuration folder.
QString speedFile(const QString &configDir);

}  // namespace startup
