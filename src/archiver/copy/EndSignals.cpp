/*
 * Turns a request to end the program into one call of onEnd on the owner's event loop. On Unix, a
 * handler for SIGTERM and SIGINT, plus SIGHUP for sessions, only writes one byte into a socket
 * pair. A socket notifier on the other end wakes the event loop, disables itself and calls onEnd.
 * On Windows, a console control handler runs on a system thread and queues onEnd to the owner
 * once, guarded by an atomic flag. It is unregistered when the owner is destroyed, and for
 * sessions nothing is installed.
 */
#include "archiver/copy/EndSignals.h"

#include <QObject>

#ifndef Q_OS_WIN
#include <csignal>

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler only writes a byte; the event loop reads it and does the work.
int gEndPipe[2] = {-1, -1};

void OnEndSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(gEndPipe[0], &byte, 1);
}

} // namespace

bool WatchEndSignals(QObject *owner, std::function<void()> onEnd, TEndRequests requests)
{
    // The pair is made once per process; a later call reuses it and adds another notifier on the
    // same end.
    if (gEndPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, gEndPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(gEndPipe[1], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [notifier, onEnd = std::move(onEnd)] {
        // Disabled before reading, so bytes from repeated signals never call onEnd a second time.
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(gEndPipe[1], &byte, 1);
        onEnd();
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool set = ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
    if (requests == TEndRequests::Session)
        set = set && ::sigaction(SIGHUP, &action, nullptr) == 0;
    return set;
}
#else
#include <atomic>

#include <windows.h>

namespace {

QObject *gEndOwner = nullptr;
std::function<void()> gOnEnd;
std::atomic_bool gEndPosted{false};

// Called on a thread of the system's own; the work is posted to the owner's thread.
BOOL WINAPI OnConsoleEnd(DWORD)
{
    if (!gEndPosted.exchange(true))
        QMetaObject::invokeMethod(gEndOwner, gOnEnd, Qt::QueuedConnection);
    return TRUE;
}

} // namespace

bool WatchEndSignals(QObject *owner, std::function<void()> onEnd, TEndRequests requests)
{
    if (requests == TEndRequests::Session)
        return true;
    gEndOwner = owner;
    gOnEnd = std::move(onEnd);
    QObject::connect(owner, &QObject::destroyed, [] { SetConsoleCtrlHandler(OnConsoleEnd, FALSE); });
    return SetConsoleCtrlHandler(OnConsoleEnd, TRUE) != 0;
}
#endif
