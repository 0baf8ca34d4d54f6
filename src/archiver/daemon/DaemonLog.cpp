/*
 * Writes the daemon's log lines to standard error, one line per call, flushed at once. When
 * standard error is the systemd journal, each line starts with a <level> prefix that the journal
 * reads as the line's priority. TDaemonLog logs a port state only when it differs from the last
 * one logged. It logs each command with a level taken from its answer state.
 */
#include "archiver/daemon/DaemonLog.h"

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "archiver/link/LinkTypes.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray Prefix(TLogLevel level)
{
    // Tested once per process; the result is kept for all later lines.
    static const bool journal = StderrIsJournal();
    if (!journal)
        return {};
    return QByteArray('<' + QByteArray::number(static_cast<int>(level)) + '>');
}

void WriteLine(TLogLevel level, const QByteArray &text)
{
    const QByteArray bytes = Prefix(level) + text + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

bool StderrIsJournal()
{
#ifdef Q_OS_UNIX
    // The journal sets JOURNAL_STREAM to the device and inode of the stream it gave the process,
    // as "dev:ino" in decimal. A match means stderr still goes to the journal and was not
    // redirected.
    const QByteArray stream = qgetenv("JOURNAL_STREAM");
    struct stat st = {};
    if (stream.isEmpty() || ::fstat(STDERR_FILENO, &st) != 0)
        return false;
    const QByteArray own = QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
    return stream == own;
#else
    return false;
#endif
}

TLogLevel CommandLevel(int state)
{
    // A command the printer expects no answer to (0x0008) is ordinary traffic too.
    if (state < 0)
        return TLogLevel::Info;
    switch (state) {
    case st_ok:
    case st_wait:
        return TLogLevel::Info;
    case st_error:
    case st_no_space:
        return TLogLevel::Error;
    default:
        return TLogLevel::Warning;
    }
}

void TDaemonLog::Line(TLogLevel level, const QString &text)
{
    WriteLine(level, text.toUtf8());
}

void TDaemonLog::PortState(bool open, const QString &port, const QString &error)
{
    // The first call always logs, since nothing is known before it.
    if (fKnown && open == fOpen && port == fPort && error == fError)
        return;
    fKnown = true;
    fOpen = open;
    fPort = port;
    fError = error;
    if (open)
        Line(TLogLevel::Info, u"port otwarty: "_s + port);
    else if (error.isEmpty())
        Line(TLogLevel::Notice, u"port zamknięty: "_s + port);
    else
        Line(TLogLevel::Error, u"port zamknięty: "_s + port + u" ("_s + error + u')');
}

void TDaemonLog::Command(quint16 command, int state)
{
    char line[32];
    if (state < 0)
        std::snprintf(line, sizeof line, "0x%04X -> brak", unsigned(command));
    else
        std::snprintf(line, sizeof line, "0x%04X -> 0x%02X", unsigned(command), unsigned(state));
    WriteLine(CommandLevel(state), QByteArray(line));
}
