#include "tervio-sim/PrinterPort.h"

#include <QDeadlineTimer>

#include "shared/AppError.h"

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

#if defined(Q_OS_UNIX)

namespace {
constexpr int ReadChunk = 4096;
constexpr int WriteTimeoutMs = 5000;
constexpr useconds_t HangupPauseUs = 1000;
constexpr size_t PtyNameSize = 128;

// Waits for the descriptor to be ready for `events`; false when the time runs out.
bool WaitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    int rc = 0;
    do {
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}
} // namespace

TPtyPrinterPort::TPtyPrinterPort()
{
    // The destructor does not run when the constructor throws, so a failure closes the master here.
    const auto fail = [this] {
        if (fMaster >= 0)
            ::close(fMaster);
        fMaster = -1;
        throw TAppError(u"Nie można utworzyć pseudoterminala."_s);
    };
    fMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fMaster < 0 || ::grantpt(fMaster) != 0 || ::unlockpt(fMaster) != 0)
        fail();
    // Raw at once: before the archiver opens its end, echo would send the printer's frames back.
    termios mode{};
    ::tcgetattr(fMaster, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(fMaster, TCSANOW, &mode);
    ::fcntl(fMaster, F_SETFL, ::fcntl(fMaster, F_GETFL) | O_NONBLOCK);
    char name[PtyNameSize] = {};   // ptsname() returns a shared static buffer
    if (::ptsname_r(fMaster, name, sizeof name) != 0)
        fail();
    fSlavePath = QString::fromLocal8Bit(name);
}

TPtyPrinterPort::~TPtyPrinterPort()
{
    if (fMaster >= 0)
        ::close(fMaster);
}

void TPtyPrinterPort::Write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fMaster, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            throw TAppError(u"Błąd zapisu do pseudoterminala."_s);
        } else if (!WaitFor(fMaster, POLLOUT, WriteTimeoutMs)) {
            throw TAppError(u"Nie można wysłać ramki: archiwizator nie odbiera."_s);
        }
    }
}

QByteArray TPtyPrinterPort::Read(qsizetype count, int timeoutMs)
{
    QByteArray bytes(count, Qt::Uninitialized);
    qsizetype got = 0;
    QDeadlineTimer deadline(timeoutMs);
    while (got < count) {
        const ssize_t n = ::read(fMaster, bytes.data() + got, size_t(count - got));
        const int error = n < 0 ? errno : 0;
        if (n > 0) {
            got += n;
            continue;
        }
        // EIO: the archiver has not opened its end yet, or has closed it; the poll then
        // returns at once, so wait a little before asking again.
        if (n < 0 && error != EAGAIN && error != EINTR && error != EIO)
            break;
        if (deadline.hasExpired() || !WaitFor(fMaster, POLLIN, int(deadline.remainingTime())))
            break;
        if (error == EIO)
            ::usleep(HangupPauseUs);
    }
    bytes.truncate(got);
    return bytes;
}

QByteArray TPtyPrinterPort::TakePending()
{
    QByteArray bytes;
    char chunk[ReadChunk];
    for (;;) {
        const ssize_t n = ::read(fMaster, chunk, sizeof chunk);
        if (n <= 0)
            break;
        bytes.append(chunk, n);
    }
    return bytes;
}

#else

TPtyPrinterPort::TPtyPrinterPort()
{
    throw TAppError(u"Pseudoterminale są dostępne tylko w systemach uniksowych."_s);
}

TPtyPrinterPort::~TPtyPrinterPort() = default;
void TPtyPrinterPort::Write(const QByteArray &) {}
QByteArray TPtyPrinterPort::Read(qsizetype, int) { return {}; }
QByteArray TPtyPrinterPort::TakePending() { return {}; }

#endif
