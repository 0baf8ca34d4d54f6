/*
 * Builds a report of what the archiver daemon would run with, as readable lines plus one verdict.
 * CheckDaemonSettings loads the settings as the daemon does. CheckArchive, CheckPort and the frame
 * key test each add their lines and clear Usable on any error. The last line states the verdict,
 * and a settings load that throws ends the report early.
 */
#include "archiver/daemon/DaemonCheck.h"

#include <memory>

#include <QDir>
#include <QFileInfo>
#ifdef Q_OS_WIN
#include <QSerialPortInfo>
#endif

#include "archiver/copy/FolderTree.h"
#include "archiver/link/ArchiverEnv.h"
#include "shared/AppError.h"
#include "shared/TDF_Params_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double BytesPerGigabyte = BytesPerMegabyte * 1024.0;

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The folder, or the nearest folder above it that exists: where the archiver writes or would
// create the archive.
QFileInfo NearestExisting(const QString &path)
{
    QFileInfo info(path);
    // Climbs until an ancestor exists or the root is reached, where the path equals its own
    // parent.
    while (!info.exists() && info.absolutePath() != info.absoluteFilePath())
        info.setFile(info.absolutePath());
    return info;
}

void CheckArchive(const TDF_Params &params, TDaemonCheck &check)
{
    const QString dir = params.ArchiveDirectory();
    check.Lines << u"Folder archiwum: "_s + Native(dir);
    // The stored folder ends with a separator, which a file's name must not.
    const QString path = QDir::cleanPath(dir);
    const QFileInfo info(path);
    const QFileInfo nearest = NearestExisting(path);
    if (info.exists() && !info.isDir()) {
        check.Lines << u"  BŁĄD: to nie jest folder."_s;
        check.Usable = false;
    } else if (!nearest.isDir() || !nearest.isWritable()) {
        check.Lines << (info.exists() ? u"  BŁĄD: ten użytkownik nie może w nim zapisywać."_s
                                      : u"  BŁĄD: folder nie istnieje i ten użytkownik nie może go utworzyć."_s);
        check.Usable = false;
    } else if (!info.exists()) {
        check.Lines << u"  Folder nie istnieje; archiwizator utworzy go przy pierwszym nośniku."_s;
    }
    // Free space is asked of the stored path, which may not exist yet; a negative answer means
    // unknown and is shown without counting as an error.
    const qint64 free = SystemFreeSpace(dir);
    // The setting is in megabytes of 1,048,576 bytes: a setting of 500 needs 524,288,000 bytes
    // free.
    const qint64 least = qint64(params.FreeDiskSpace()) * qint64(BytesPerMegabyte);
    if (free < 0) {
        check.Lines << u"  Wolne miejsce: nieznane"_s;
        return;
    }
    check.Lines << u"  Wolne miejsce: %1 (najmniej %2 MB)"_s.arg(SizeText(free)).arg(params.FreeDiskSpace());
    if (free < least) {
        check.Lines << u"  BŁĄD: za mało wolnego miejsca; archiwizator odpowie drukarce, że brak miejsca."_s;
        check.Usable = false;
    }
}

bool PortPresent(const QString &port)
{
#ifdef Q_OS_WIN
    // Port names are compared without case, so com3 matches COM3.
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        if (info.portName().compare(port, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
#else
    // As the serial port names a device: a path, or a name under /dev.
    return QFileInfo::exists(port.startsWith(u'/') ? port : u"/dev/"_s + port);
#endif
}

void CheckPort(const TDF_Params &params, TDaemonCheck &check)
{
    const QString port = params.ComPort();
    if (port.isEmpty()) {
        check.Lines << u"Port: nie ustawiono (COM%20port w grupie [Options])"_s;
        check.Usable = false;
        return;
    }
    check.Lines << u"Port: "_s + port;
    if (!PortPresent(port)) {
        check.Lines << u"  BŁĄD: nie ma takiego urządzenia; archiwizator otworzy port, gdy się pojawi."_s;
        check.Usable = false;
    }
}

} // namespace

QString SizeText(qint64 bytes)
{
    // Example: 1,610,612,736 bytes reaches one gigabyte of 1,073,741,824 and shows as "1,5 GB".
    // 891,289,600 bytes stays below it and shows as "850,0 MB"; the decimal mark is always a
    // comma.
    const bool giga = double(bytes) >= BytesPerGigabyte;
    const double value = double(bytes) / (giga ? BytesPerGigabyte : BytesPerMegabyte);
    return QString::number(value, 'f', 1).replace(u'.', u',') + (giga ? u" GB"_s : u" MB"_s);
}

TDaemonCheck CheckDaemonSettings()
{
    TDaemonCheck check;
    const QString file = DefaultSettingsName();
    check.Lines << u"Plik ustawień: "_s + Native(file) +
                       (QFileInfo::exists(file) ? QString() : u" (brak pliku: wartości domyślne)"_s);
    std::unique_ptr<TDF_Params> params;
    // A settings error becomes a report line instead of propagating, so the check always returns a
    // report.
    try {
        params = std::make_unique<TDF_Params>(true);
    } catch (const std::exception &e) {
        check.Lines << u"  BŁĄD: "_s + ErrorText(e);
        check.Usable = false;
        return check;
    }
    CheckArchive(*params, check);
    CheckPort(*params, check);
    // Only the key's presence is reported; the reason for its absence comes from FrameKeyError.
    if (params->FrameKey().isEmpty()) {
        check.Lines << u"Klucz szyfrowania ramek: brak"_s << u"  BŁĄD: "_s + params->FrameKeyError();
        check.Usable = false;
    } else {
        check.Lines << u"Klucz szyfrowania ramek: jest"_s;
    }
    check.Lines << (check.Usable ? u"Archiwizator może pracować z tymi ustawieniami."_s
                                 : u"Archiwizator nie będzie pracował, dopóki nie poprawisz tego, co wskazano wyżej."_s);
    return check;
}
