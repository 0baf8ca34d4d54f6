/*
 * Turns SIGTERM, SIGHUP and SIGINT into a call on the event loop. The handler only writes one byte
 * into a socket pair, and a notifier on the other end reads that byte and runs onEnd.
 */
#include "archiver/app/EndSignals.h"

#include <QObject>

#ifndef Q_OS_WIN
#include <csignal>

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

namespace {

int gEndPipe[2] = {-1, -1};

void OnEndSignal(int)
{
    const char byte = 1;
    // write may be called inside a signal handler, unlike anything that touches Qt.
    [[maybe_unused]] const auto written = ::write(gEndPipe[0], &byte, 1);
}

} // namespace

bool WatchEndSignals(QObject *owner, std::function<void()> onEnd)
{
    if (gEndPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, gEndPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(gEndPipe[1], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [notifier, onEnd = std::move(onEnd)] {
        // The notifier is never enabled again, so onEnd runs at most once even when several
        // signals arrive.
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(gEndPipe[1], &byte, 1);
        onEnd();
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGHUP, &action, nullptr) == 0
           && ::sigaction(SIGINT, &action, nullptr) == 0;
}
#else
bool WatchEndSignals(QObject *, std::function<void()>)
{
    return true;
}
#endif
