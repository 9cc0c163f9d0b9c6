/*
 * Passes SIGTERM and SIGHUP to the Qt thread through a non-blocking socket pair. The handler
 * writes the signal number as one byte, and a socket notifier on the other end reads every waiting
 * byte and emits received for each one.
 */
#include "app/EndSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1};   // [0] read by the notifier, [1] written by the handler

void onSignal(int sig)
{
    // errno is saved and restored because the interrupted code may depend on it.
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    // Async-signal-safe; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &b, 1);
    errno = saved;
}

constexpr int kSignals[] = {SIGTERM, SIGHUP};

}  // namespace

EndSignals::EndSignals(QObject *parent) : QObject(parent)
{
    // Non-blocking: the handler never waits on a full socket, and the read loop ends when none is
    // left.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeFds) != 0)
        return;   // signals then end the program as the system's default does
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char b[16];
        ssize_t n;
        while ((n = ::read(pipeFds[0], b, sizeof b)) > 0)
            for (ssize_t i = 0; i < n; ++i)
                emit received(b[i]);
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int sig : kSignals)
        ::sigaction(sig, &sa, nullptr);
}

EndSignals::~EndSignals()
{
    // Without a notifier no handlers were installed; otherwise the default handlers return before
    // the sockets close, so no handler writes to a closed descriptor.
    if (!notifier_)
        return;
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (const int sig : kSignals)
        ::sigaction(sig, &sa, nullptr);
    delete notifier_;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}
