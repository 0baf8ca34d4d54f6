/*
 * Lists the serial ports the link may use and opens, closes and reopens the configured one on
 * FPort. ListComPorts and IsComPort decide whether the configured name is a usable port;
 * TryOpenCom, DeviceChanged, ClosePort and ReopenPort act on FPort and then pass through
 * SetPortOpen, which stores the open flag and emits it with the configured name and its last error
 * text, and then call NoteStatusChange. SystemFreeSpace gives the free bytes of the volume holding
 * a path, or -1.
 */
#include "archiver/link/TDF_Arhiver_class.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QStorageInfo>

#include "shared/TDF_Params_class.h"

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

// Only a character device counts as a port path. stat follows links, so a link to a terminal
// device passes, while a missing path, a regular file or a folder gives false; on Windows no path
// counts.
bool IsCharacterDevice(const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    return ::stat(native.constData(), &info) == 0 && S_ISCHR(info.st_mode);
#endif
}

// Orders port names by their stem, then by the number they end with (COM2 before COM10).
bool PortNameLess(const QString &a, const QString &b)
{
    // Peels off the trailing digits: "COM10" splits into "COM" and 10, "ttyUSB0" into "ttyUSB" and
    // 0, and a name with no trailing digits gets number 0.
    auto split = [](const QString &name) {
        qsizetype cut = name.size();
        while (cut > 0 && name.at(cut - 1).isDigit())
            --cut;
        return std::pair(name.left(cut), name.mid(cut).toLongLong());
    };
    const auto sa = split(a);
    const auto sb = split(b);
    const int stem = sa.first.compare(sb.first, Qt::CaseInsensitive);
    if (stem != 0)
        return stem < 0;
    return sa.second < sb.second;
}

} // namespace

// Climbs to the nearest folder that exists, so a medium folder not made yet reports the free space
// of its volume; a path with no existing ancestor, or a volume Qt cannot read, gives -1.
qint64 SystemFreeSpace(const QString &path)
{
    QFileInfo info(path);
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return -1;
        info.setFile(parent);
    }
    const QStorageInfo volume(info.absoluteFilePath());
    return volume.isValid() ? volume.bytesAvailable() : -1;
}

bool TDF_Arhiver::ListComPorts(QStringList &list, const QString &configured)
{
    list.clear();
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        list.append(info.portName());
    std::sort(list.begin(), list.end(), PortNameLess);
    list.removeDuplicates();
    const QString wanted = configured.trimmed();
    // A configured absolute device path missing from the listing is appended after the sorted
    // names, so it can still be chosen.
    if (QDir::isAbsolutePath(wanted) && IsCharacterDevice(wanted)
        && !list.contains(wanted, Qt::CaseInsensitive))
        list.append(wanted);
    return !list.isEmpty();
}

bool TDF_Arhiver::IsComPort(const QString &aPort)
{
    if (aPort.trimmed().isEmpty())
        return false;
    // A device path is in the list exactly when it exists; spare the slow listing of all ports.
    if (QDir::isAbsolutePath(aPort.trimmed()))
        return IsCharacterDevice(aPort.trimmed());
    QStringList ports;
    ListComPorts(ports, aPort);
    return ports.contains(aPort, Qt::CaseInsensitive);
}

void TDF_Arhiver::SetBaudRate(int Rate)
{
    // Rate is an index into LinkSpeeds, not a speed; an index out of range changes nothing and
    // emits nothing.
    if (Rate < 0 || Rate >= int(LinkSpeeds.size()))
        return;
    FPort.SetSpeed(LinkSpeeds[size_t(Rate)]);
    Q_EMIT BaudRateChanged(Rate);
}

void TDF_Arhiver::SetPortOpen(bool open)
{
    fPortOpen.store(open);
    Q_EMIT PortStateChanged(open, fParams.ComPort(), fParams.ComPortError());
}

void TDF_Arhiver::AnnounceState()
{
    Q_EMIT PortStateChanged(fPortOpen.load(), fParams.ComPort(), fParams.ComPortError());
    Q_EMIT OnDeviceChange();
}

void TDF_Arhiver::TryOpenCom()
{
    fIsConnected.store(false);
    Q_EMIT OnDeviceChange();
    const QString name = fParams.ComPort();
    if (!fCipher) {
        // Without the frame key no frame can be read or answered: keep the port closed.
        fParams.SetComPortError(fParams.FrameKeyError());
    } else if (IsComPort(name)) {
        // Bytes left in either direction from before the open are dropped, so the first frame
        // starts clean.
        if (FPort.Open(name)) {
            FPort.PurgeInput();
            FPort.PurgeOutput();
            fParams.SetComPortError(QString());
        } else {
            fParams.SetComPortError(name + u" nie istnieje lub jest używany przez inny program."_s);
        }
    } else {
        fParams.SetComPortError(name + u" nie istnieje."_s);
    }
    // Reached from all three branches, so listeners get the new error text whether the port opened
    // or not.
    SetPortOpen(FPort.IsOpen());
    NoteStatusChange();
}

void TDF_Arhiver::DeviceChanged()
{
    if (IsComPort(fParams.ComPort())) {
        if (!FPort.IsOpen())
            TryOpenCom();
    } else if (FPort.IsOpen()) {
        ClosePort();
    }
    Q_EMIT OnDeviceChange();
}

void TDF_Arhiver::ClosePort()
{
    if (!FPort.IsOpen())
        return;
    FPort.Close();
    SetPortOpen(false);
    NoteStatusChange();
}

void TDF_Arhiver::ReopenPort()
{
    ClosePort();
    // The speed goes back to the starting one before the open, and unlike TryOpenCom the name is
    // not checked against the port list first.
    FPort.SetSpeed(LinkSpeeds[StartSpeedIndex]);
    const QString name = fParams.ComPort();
    if (fCipher && FPort.Open(name))
        fParams.SetComPortError(QString());
    else
        fParams.SetComPortError(fCipher ? name + u" nie istnieje lub jest używany przez inny program."_s
                                        : fParams.FrameKeyError());
    SetPortOpen(FPort.IsOpen());
    NoteStatusChange();
}

