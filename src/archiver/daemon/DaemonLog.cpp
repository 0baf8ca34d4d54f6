#include "archiver/daemon/DaemonLog.h"

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

void TDaemonLog::Line(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void TDaemonLog::PortState(bool open, const QString &port, const QString &error)
{
    if (fKnown && open == fOpen && port == fPort && error == fError)
        return;
    fKnown = true;
    fOpen = open;
    fPort = port;
    fError = error;
    if (open)
        Line(u"port otwarty: "_s + port);
    else if (error.isEmpty())
        Line(u"port zamknięty: "_s + port);
    else
        Line(u"port zamknięty: "_s + port + u" ("_s + error + u')');
}

void TDaemonLog::Command(quint16 command, int state)
{
    char line[32];
    if (state < 0)
        std::snprintf(line, sizeof line, "0x%04X -> brak\n", unsigned(command));
    else
        std::snprintf(line, sizeof line, "0x%04X -> 0x%02X\n", unsigned(command), unsigned(state));
    std::fputs(line, stderr);
}
