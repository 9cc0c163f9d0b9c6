#include "app/BlinkRest.h"

#include <QApplication>
#include <QFocusEvent>
#include <QStyleHints>
#include <QWidget>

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
    refreshFocusedCursor();
}

void BlinkRest::rest()
{
    if (flashMs_ <= 0)
        return;
    resting_ = true;
    QApplication::setCursorFlashTime(0);   // a steady cursor
    refreshFocusedCursor();
}

// Text controls read the flash time when they gain the focus; tell the focused one again.
void BlinkRest::refreshFocusedCursor()
{
    if (QWidget *w = QApplication::focusWidget()) {
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(w, &in);
    }
}
