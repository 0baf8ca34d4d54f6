/*
 * Decides on Windows whether the process at the other end of a local socket's named pipe runs as
 * this process's user. It finds that peer's process id from the pipe, then compares the user SIDs
 * copied out of the peer's token and this process's token.
 */
#include "archiver/app/InstanceChannel.h"

#include <memory>

#include <QLocalSocket>

#include <windows.h>

namespace {

using THandle = std::unique_ptr<void, decltype(&CloseHandle)>;

// The user of a process's token, copied out; empty when the process cannot be asked.
QByteArray ProcessUser(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    const THandle tokenHandle(token, &CloseHandle);
    DWORD size = 0;
    // This first call only asks for the size: with no buffer it fails and sets size, so its result
    // is left unchecked.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(qsizetype(size), '\0');
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return {};
    const auto *user = reinterpret_cast<const TOKEN_USER *>(buffer.constData());
    const DWORD sidLength = GetLengthSid(user->User.Sid);
    // The SID is copied out because the buffer it points into is freed on return; the copies are
    // then compared as plain bytes.
    return QByteArray(static_cast<const char *>(user->User.Sid), qsizetype(sidLength));
}

} // namespace

bool PeerIsSameUser(const QLocalSocket &socket)
{
    const auto pipe = reinterpret_cast<HANDLE>(socket.socketDescriptor());
    ULONG pid = 0;
    // On the listening end the client is the peer; when that lookup fails or finds this very
    // process, this end is the client, so the server's id is taken instead.
    if (!GetNamedPipeClientProcessId(pipe, &pid) || pid == GetCurrentProcessId()) {
        if (!GetNamedPipeServerProcessId(pipe, &pid))
            return false;
    }
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr)
        return false;
    const THandle processHandle(process, &CloseHandle);
    const QByteArray peer = ProcessUser(process);
    // An empty answer never matches, so two processes whose tokens cannot be read are not taken
    // for the same user.
    return !peer.isEmpty() && peer == ProcessUser(GetCurrentProcess());
}
