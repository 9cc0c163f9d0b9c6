/*
 * Closes the output from one single-shot timer: holdBegan arms it, holdEnded cancels it and
 * reopens a closed output, and the timeout closes only while still held and settled.
 */
#include "player/OutputCloser.h"

OutputCloser::OutputCloser(Hooks hooks) : hooks_(std::move(hooks))
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { closeWhenSettled(); });
}

void OutputCloser::holdBegan()
{
    timer_.start(closeAfterMs_);
}

void OutputCloser::holdEnded(bool keepPosition)
{
    timer_.stop();
    // A hold that never closed the output ends without touching the engine.
    if (!closed_)
        return;
    closed_ = false;
    hooks_.apply(false, keepPosition);
}

void OutputCloser::closeWhenSettled()
{
    if (closed_ || !hooks_.held())
        return;
    if (!hooks_.settled()) {
        // Not settled yet: the same timer checks again in kRetryMs, so ending or restarting the
        // hold cancels the retry too.
        timer_.start(kRetryMs);
        return;
    }
    closed_ = true;
    hooks_.apply(true, true);
}
