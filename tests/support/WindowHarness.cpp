/*
 * Runs the event loop with a single-shot timer that exits with code 1 should the deadline pass
 * first.
 */
#include "support/WindowHarness.h"

#include <QApplication>
#include <QTimer>

int execUntilLastWindowCloses(int deadlineMs)
{
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    safety.start(deadlineMs);
    return QApplication::exec();
}
