#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;

// The running tray program listens here for a second start of the same user, which asks it to
// show itself before that second start ends. Only the same user may ask: the channel is made for
// the user alone and each peer's user is checked on both ends.
class TInstanceChannel : public QObject
{
    Q_OBJECT

public:
    explicit TInstanceChannel(QString name = DefaultName(), QObject *parent = nullptr);

    // False when the channel cannot be made; the program then runs without it.
    bool Listen();

    // The name of the channel of the user running this process.
    static QString DefaultName();

Q_SIGNALS:
    void ShowRequested();

private:
    void Serve(QLocalSocket *peer);

    QString fName;
    QLocalServer fServer;
};

// Asks the program listening on the channel to show itself; true once it has confirmed.
bool AskRunningInstanceToShow(const QString &name = TInstanceChannel::DefaultName());

// Whether the process at the other end of a connected local socket runs as this process's user.
bool PeerIsSameUser(const QLocalSocket &socket);
