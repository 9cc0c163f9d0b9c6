#include "analysis/Decode.h"
#include "app/EndSignals.h"
#include "app/Form1.h"
#include "app/QtDialogs.h"
#include "app/Startup.h"
#include "player/MpvPlayer.h"
#include "text/Recovery.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    // Set once for the process, before any analysis thread reads a file.
    analysis::quietDecoderLog();
    // The window's updates while playing are a few digits and a slider's handle: sent to the
    // X server as they are, they cost less than a shared-memory image, which needs a round trip
    // to the server before every paint.
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    const startup::Places places = startup::standardPlaces();
    startup::prepareApplication(app, places.translations);

    MpvPlayer player;
    QtDialogs dialogs;
    const std::unique_ptr<Form1> w = startup::openMainWindow(player, dialogs, places);
    dialogs.setOwner(w.get());
    // Unsaved text is kept in the user's state folder; copies an earlier run left behind are
    // offered once the window is up.
    text::Recovery recovery(w->ctx(), text::recoveryFolder());
    w->recovery = &recovery;
    EndSignals endSignals;
    QObject::connect(&endSignals, &EndSignals::received, w.get(), &Form1::endBySignal);
    w->show();
    QTimer::singleShot(0, &recovery, &text::Recovery::start);
    return app.exec();
}
