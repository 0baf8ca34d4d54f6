#include "archiver/link/TDF_Arhiver_class.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "archiver/link/PayloadRecords.h"
#include "archiver/link/TThreadFunc.h"
#include "shared/AppError.h"
#include "shared/ArchiveGuard.h"
#include "shared/ArchiveLayout.h"
#include "shared/Clock.h"
#include "shared/DurableFile.h"
#include "shared/TDF_Params_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int FirstYear = 2009;
constexpr int LastYear = 2200;
constexpr int UnknownYear = 9999;
constexpr int UnknownMonth = 99;
constexpr int UnknownDay = 99;
constexpr int MonthsInYear = 12;
constexpr qint64 BytesPerMegabyte = 1000000;

int MonthLength(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

bool IsAsciiLetter(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

enum class TMediumShape { Absent, Folder, Link };

// What stands at a medium folder's path: a link is told apart whatever it points to.
TMediumShape MediumFolderShape(const QString &folder)
{
    const QFileInfo info(QDir::cleanPath(folder));
    if (info.isSymbolicLink() || info.isJunction())
        return TMediumShape::Link;
    return info.isDir() ? TMediumShape::Folder : TMediumShape::Absent;
}

// Starting afresh a medium folder that is a link: the link goes, never anything it points to, and
// a real folder takes its place (made by the caller, as for a medium not there yet).
void ReplaceMediumLink(const QString &folder)
{
    const QString link = QDir::cleanPath(folder);
    const QFileInfo info(link);
    const QString target = info.symLinkTarget();
    // A link to a folder is a folder entry on Windows and is removed as one there; rmdir never
    // empties what a link or junction points to.
#ifdef Q_OS_WIN
    const bool removed = info.isDir() ? QDir().rmdir(link) : QFile::remove(link);
#else
    const bool removed = QFile::remove(link);
#endif
    if (!removed)
        throw TAppError(u"Nie można usunąć dowiązania symbolicznego %1 w miejscu folderu nośnika"_s.arg(
            QDir::toNativeSeparators(link)));
    qWarning("0x0002: %s", qPrintable(u"Folder nośnika %1 był dowiązaniem symbolicznym do %2: usunięto samo "
                                       u"dowiązanie (jego cel pozostał nietknięty) i utworzono w jego miejscu "
                                       u"nowy folder nośnika"_s.arg(QDir::toNativeSeparators(link),
                                                                    QDir::toNativeSeparators(target))));
}

} // namespace

bool TDF_Arhiver::CheckCashRegister(const QString &number, const QString &other)
{
    if (number.size() != CashRegisterLength)
        return false;
    const QString upper = number.toUpper();
    if (upper.size() != CashRegisterLength)
        return false;
    // Eight digits and nothing else: a sign would pass a number conversion but name a folder that
    // no reader lists.
    const QStringView digits = QStringView(upper).sliced(CashRegisterSeparatorIndex + 1);
    if (!IsAsciiLetter(upper[0]) || !IsAsciiLetter(upper[1])
        || !(IsAsciiLetter(upper[2]) || upper[2] == u' ')
        || !(upper[CashRegisterSeparatorIndex] == u' ' || upper[CashRegisterSeparatorIndex] == u'_')
        || !std::all_of(digits.begin(), digits.end(), IsAsciiDigit))
        return false;
    if (other.isEmpty())
        return true;
    QString second = other.toUpper();
    if (second.size() <= CashRegisterSeparatorIndex)
        return false;
    second[CashRegisterSeparatorIndex] = upper[CashRegisterSeparatorIndex];
    return second == upper;
}

bool TDF_Arhiver::CheckReportDate(int year, int month, int day, TDateVariant variant)
{
    const bool realYear = year >= FirstYear && year <= LastYear;
    const bool realMonth = month >= 1 && month <= MonthsInYear;
    switch (variant) {
    case TDateVariant::Open:
        if (!(year == UnknownYear || realYear))
            return false;
        if (month == UnknownMonth)
            return day >= 1;
        return realMonth && (day == UnknownDay || (day >= 1 && day <= MonthLength(year, month)));
    case TDateVariant::Close:
        return realYear && realMonth && day >= 1 && day <= MonthLength(year, month);
    case TDateVariant::Query:
        if (!(year == 0 || realYear) || month < 0 || month > MonthsInYear)
            return false;
        return month == 0 || (day >= 0 && day <= MonthLength(year, month));
    }
    return false;
}

void TDF_Arhiver::SelectMedium(const QString &number, int diskNumber)
{
    const QString archive = fParams.ArchiveDirectory();
    const QString folder = MediumFolderPath(archive, number.toUpper(), diskNumber);
    // A medium folder may be the operator's link to a folder on another disk; a link further up
    // (a folder between the archive and the medium) makes it no medium of this archive.
    if (!QFileInfo(folder).isDir() || !LiesInsideArchive(archive, folder, TMediumLink::Followed))
        return;
    auto lock = fParams.Lock();
    fParams.SetCurrentCashRegister(CashRegisterShownForm(number));
    fParams.SetCurrentDiskNumber(diskNumber);
    fParams.SetCurrentDiskDirectory(folder);
    fParams.WriteParams();
}

void TDF_Arhiver::Answer_0x8001()
{
    const QDateTime now = fEnv.Clock->Now();
    const QDate date = now.date();
    const QTime time = now.time();
    quint8 data[CipherBlock] = {};
    PutU16(data, quint16(date.year()));
    data[2] = quint8(date.month());
    data[3] = quint8(date.day());
    data[4] = quint8(time.hour());
    data[5] = quint8(time.minute());
    data[6] = quint8(time.second());
    SendAnswer(BuildDataAnswer(0x8001, st_ok, data, CipherBlock));
}

void TDF_Arhiver::Answer_0x8002()
{
    SetStatusAnswer(0x8002, st_ok);
    try {
        if (!ChecksumMatches(TDF_cmd_0x0002::Checked, TDF_cmd_0x0002::CrcAt)) {
            SetState(st_bad_checksum);
        } else {
            DecipherPayload(TDF_cmd_0x0002::Enciphered);
            const TDF_cmd_0x0002 cmd(Ana());
            const QString number = cmd.CashRegister();
            const int diskNumber = cmd.DiskNumber();
            const bool keepExisting = cmd.KeepExisting();
            if (!CheckCashRegister(number) || diskNumber < MinDiskNumber || diskNumber > MaxDiskNumber) {
                SetState(st_invalid);
            } else {
                // The printer may send the number in small letters; names are in capitals.
                const QString folder =
                    MediumFolderPath(fParams.ArchiveDirectory(), number.toUpper(), diskNumber);
                const TMediumShape shape = MediumFolderShape(folder);
                const bool replaceLink = shape == TMediumShape::Link && !keepExisting;
                if (shape == TMediumShape::Link && keepExisting && !QFileInfo(folder).isDir())
                    throw TAppError(u"Folder nośnika %1 jest dowiązaniem symbolicznym do folderu, którego nie ma"_s.arg(
                        QDir::toNativeSeparators(QDir::cleanPath(folder))));
                // The medium folder's own link is the operator's: kept, it is written through;
                // started afresh, it is replaced by a real folder. Any other link answers st_error.
                if (!replaceLink)
                    RequireInsideArchive(fParams.ArchiveDirectory(), folder, TMediumLink::Followed);
                if (shape == TMediumShape::Folder && !keepExisting) {
                    const int started = fRDParams.Result.load(std::memory_order_acquire);
                    if (started != ResultNone && fRDParams.Directory != folder) {
                        SetState(st_error);
                    } else {
                        SetState(st_wait);
                        if (started == ResultNone) {
                            fRDParams.Directory = folder;
                            fRDParams.CashRegister = CashRegisterShownForm(number);
                            fRDParams.DiskNumber = diskNumber;
                            fRDParams.DiskSize = fParams.FreeDiskSpace();
                            StartTask(RemoveDirectoryTask, fRDParams);
                        }
                    }
                } else if (fEnv.FreeSpace(fParams.ArchiveDirectory())
                           < qint64(fParams.FreeDiskSpace()) * BytesPerMegabyte) {
                    SetState(st_no_space);
                } else {
                    if (replaceLink)
                        ReplaceMediumLink(folder);
                    if (!QDir().mkpath(folder))
                        throw TAppError(FolderNotCreatedText(folder));
                    SyncDirectory(QFileInfo(QDir::cleanPath(folder)).absolutePath());
                    auto lock = fParams.Lock();
                    fParams.SetCurrentDiskDirectory(folder);
                    fParams.SetCurrentCashRegister(CashRegisterShownForm(number));
                    fParams.SetCurrentDiskNumber(diskNumber);
                    fParams.WriteParams();
                }
            }
        }
    } catch (const std::exception &e) {
        qWarning("0x0002: %s", qPrintable(ErrorText(e)));
        SetState(st_error);
    }
    SendAnswer();
}

int TDF_Arhiver::Rebuild_0x8002()
{
    quint8 state = st_error;
    switch (fRDParams.Result.load(std::memory_order_acquire)) {
    case ResultRunning: state = st_wait; break;
    case ResultDone: state = st_ok; break;
    case ResultNoSpace: state = st_no_space; break;
    default: break;
    }
    SetStatusAnswer(0x8002, state);
    return StatusAnswerSize;
}
