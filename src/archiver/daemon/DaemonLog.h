#pragma once

#include <QObject>
#include <QString>

// How much a line of the log matters, as syslog and journald number it.
enum class TLogLevel { Error = 3, Warning = 4, Notice = 5, Info = 6 };

// Writes sarvikd's stderr lines: one per port state change and one per command with its answer
// state. Never payload text, digests or the key. When stderr is the journal each line starts with
// its priority ("<3>"), so that journalctl -p err shows the errors alone.
class TDaemonLog : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void PortState(bool open, const QString &port, const QString &error);
    void Command(quint16 command, int state);
    static void Line(TLogLevel level, const QString &text);

private:
    bool fKnown = false;
    bool fOpen = false;
    QString fPort;
    QString fError;
};

// The level of a command's answer state (negative: no answer): failures the administrator must
// see are errors, a frame refused is a warning, the rest is the link's ordinary traffic.
TLogLevel CommandLevel(int state);

// True when stderr is the stream journald gave the service (JOURNAL_STREAM names its device and
// inode).
bool StderrIsJournal();
