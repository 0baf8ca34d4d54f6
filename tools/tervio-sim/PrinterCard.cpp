/*
 * Keeps the printer's own copy of reports, labels and the key file, laid out like the archive so
 * that a test can compare the two trees. The medium folder is fixed at construction from the card
 * folder, cash register and disk number. An empty folder leaves fMedium empty, and every Keep call
 * then writes nothing. Each kept item gets a digest file: the key followed by the digest, with
 * zero padding, enciphered by the shared frame codec.
 */
#include "tervio-sim/PrinterCard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "shared/AppError.h"
#include "shared/ArchiveLayout.h"
#include "shared/ProjectUtils.h"

using namespace Qt::Literals::StringLiterals;

TPrinterCard::TPrinterCard(const QString &folder, const QString &cashRegister, int diskNumber,
                           const TervioLink::TFrameCodec &codec)
    : fCashRegister(cashRegister), fDiskNumber(diskNumber), fCodec(codec)
{
    // An absolute path with a trailing separator lets the path helpers append folder and file
    // names directly.
    if (!folder.isEmpty())
        fMedium = MediumFolderPath(EnsureTrailingChar(QDir(folder).absolutePath()), cashRegister, diskNumber);
}

void TPrinterCard::Write(const QString &path, const QByteArray &bytes) const
{
    // Creates date folders as they are needed, so the first report of a day needs no separate
    // step.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncating replaces an earlier copy; a short write counts as a failure, just as a failed
    // open does.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw TAppError(u"Nie można zapisać kopii drukarki %1: %2"_s.arg(QDir::toNativeSeparators(path),
                                                                         file.errorString()));
}

QByteArray TPrinterCard::DigestFile(const QByteArray &key, const QByteArray &digest) const
{
    // Only the digest part is enciphered. A 20-byte SHA-1 plus DigestPadding zeros gives 24 bytes,
    // three 8-byte cipher blocks.
    return key + fCodec.Encipher(digest + QByteArray(TervioLink::DigestPadding, '\0'));
}

void TPrinterCard::KeepReport(QDate date, int report, const QByteArray &text, const QByteArray &key,
                              const QByteArray &digest)
{
    if (fMedium.isEmpty())
        return;
    const QString path = ReportFilePath(DateFolderPath(fMedium, date), report);
    Write(path, text);
    Write(DigestFilePath(path), DigestFile(key, digest));
}

void TPrinterCard::KeepLabel(int number, const QByteArray &text, const QByteArray &key, const QByteArray &digest)
{
    if (fMedium.isEmpty())
        return;
    Write(fMedium + LabelFileName(number), text);
    Write(LabelDigestPath(fMedium, LabelFileName(number)), DigestFile(key, digest));
}

void TPrinterCard::KeepKeyFile(const QByteArray &key, const QByteArray &diskKey)
{
    if (!fMedium.isEmpty())
        Write(KeyFilePath(fMedium, fCashRegister, fDiskNumber), DigestFile(key, diskKey));
}
