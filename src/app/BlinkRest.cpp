#include "app/BlinkRest.h"

#include <QApplication>
#include <QStyleHints>

BlinkRest::BlinkRest(QObject *parent, int restAfterMs)
    : QObject(parent), flashMs_(QApplication::cursorFlashTime())
{
    timer_.setSingleShot(true);
    timer_.setInterval(restAfterMs);
    connect(&timer_, &QTimer::timeout, this, &BlinkRest::rest);
    timer_.start();
}

BlinkRest::~BlinkRest()
{
    if (resting_)
        QApplication::setCursorFlashTime(flashMs_);
}

void BlinkRest::input()
{
    timer_.start();
    if (!resting_)
        return;
    resting_ = false;
    QApplication::setCursorFlashTime(flashMs_);
}

void BlinkRest::rest()
{
    if (flashMs_ <= 0)
        return;
    resting_ = true;
    // A steady cursor, shown. Text controls follow the change at once; telling the focused one
    // again with a focus event is not needed and costs a burst of work across the window.
    QApplication::setCursorFlashTime(0);
}
