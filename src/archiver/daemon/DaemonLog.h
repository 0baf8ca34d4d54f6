#pragma once

#include <QObject>
#include <QString>

// Writes sarvikd's stderr lines: one per port state change and one per command with its answer
// state. Never payload text, digests or the key.
class TDaemonLog : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void PortState(bool open, const QString &port, const QString &error);
    void Command(quint16 command, int state);
    static void Line(const QString &text);

private:
    bool fKnown = false;
    bool fOpen = false;
    QString fPort;
    QString fError;
};
