/*
 * Lets a second start of the archiver ask the running one to show itself, over a local socket
 * named per machine and user. The server side accepts only peers of the same user and waits for
 * one line. If that line is the show request, it emits ShowRequested and answers. The asking side
 * sends the request and succeeds only on that exact answer.
 */
#include "archiver/app/InstanceChannel.h"

#include <QLocalSocket>
#include <QTimer>

#ifndef Q_OS_WIN
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "archiver/link/ArchiverInstance.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QByteArrayView ShowRequest = "show\n";
constexpr QByteArrayView ShowDone = "shown\n";
// A peer that says nothing in this time is dropped; the asking side waits as long for the answer.
constexpr int AnswerTimeoutMs = 3000;
constexpr qint64 LineLimit = 64;

} // namespace

TInstanceChannel::TInstanceChannel(QString name, QObject *parent) : QObject(parent), fName(std::move(name))
{
    // Only the owning user may connect to the socket.
    fServer.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&fServer, &QLocalServer::newConnection, this, [this] {
        // Several connections can be pending at one signal, so the loop takes them all.
        while (QLocalSocket *peer = fServer.nextPendingConnection())
            Serve(peer);
    });
}

bool TInstanceChannel::Listen()
{
    if (fServer.listen(fName))
        return true;
    // Left by an archiver that died: this one holds the single-instance lock, so no other is
    // listening there.
    if (fServer.serverError() != QAbstractSocket::AddressInUseError || !QLocalServer::removeServer(fName))
        return false;
    return fServer.listen(fName);
}

void TInstanceChannel::Serve(QLocalSocket *peer)
{
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    if (!PeerIsSameUser(*peer)) {
        peer->abort();
        peer->deleteLater();
        return;
    }
    // The timer is tied to the peer, so it goes away if the peer is deleted first. A peer that
    // never sends a whole line is cut off after three seconds.
    QTimer::singleShot(AnswerTimeoutMs, peer, [peer] { peer->abort(); });
    connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        if (!peer->canReadLine())
            return;
        if (peer->readLine(LineLimit) == ShowRequest) {
            Q_EMIT ShowRequested();
            peer->write(ShowDone.data(), ShowDone.size());
            peer->flush();
        }
        // Any other line gets no answer, and the connection is closed either way.
        peer->disconnectFromServer();
    });
}

QString TInstanceChannel::DefaultName()
{
#ifdef Q_OS_WIN
    // A pipe's name may hold anything but a backslash.
    const QString user = qEnvironmentVariable("USERNAME") + u'@' + qEnvironmentVariable("USERDOMAIN");
#else
    // The effective user id keeps each user's channel apart on one machine.
    const QString user = QString::number(::geteuid());
#endif
    return TArchiverInstance::MachineLockName() + u" - "_s + user;
}

bool AskRunningInstanceToShow(const QString &name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(AnswerTimeoutMs) || !PeerIsSameUser(socket))
        return false;
    socket.write(ShowRequest.data(), ShowRequest.size());
    if (!socket.waitForBytesWritten(AnswerTimeoutMs))
        return false;
    // Each wait may take up to three seconds, and the loop repeats until a whole line has arrived.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(AnswerTimeoutMs))
            return false;
    }
    return socket.readLine(LineLimit) == ShowDone;
}

#ifndef Q_OS_WIN
bool PeerIsSameUser(const QLocalSocket &socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    // SO_PEERCRED gives the credentials of the process at the other end. If they cannot be read,
    // the peer counts as another user.
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::geteuid();
}
#endif
