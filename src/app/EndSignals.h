#pragma once
// SIGTERM and SIGHUP (a logout, a shutdown, a closed terminal) handed to the window's thread:
// the handler only writes a byte to a pipe, which a socket notifier reads, so nothing unsafe
// runs inside the signal handler.
#include <QObject>

class QSocketNotifier;

class EndSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one object in a process.
    explicit EndSignals(QObject *parent = nullptr);
    ~EndSignals() override;

signals:
    // On the window's thread, once per signal.
    void received(int signal);

private:
    QSocketNotifier *notifier_ = nullptr;
};
