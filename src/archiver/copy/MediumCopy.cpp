/*
 * Lists stored media and copies one of them to another folder. Medium folder names are split into
 * printers and medium numbers for the dialog's choices, and CopyMediumFolderName joins the two
 * back into a name. TMediumCopy holds the source, the target folder and the target medium path.
 * The dialog calls PrepareTarget, then RemoveOldCopy when OldCopyExists, then Copy; both of the
 * last two check again that the source exists and the drive has room. Paths are compared after
 * resolving links, so a target inside the source is refused.
 */
#include "archiver/copy/MediumCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "shared/ArchiveLayout.h"
#include "shared/ArchiveScan.h"
#include "shared/ProjectUtils.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// "ABC_12345678." is 3 + 1 + 8 + 1 = 13 characters, so the medium number starts at index 13 and
// runs for 3.
constexpr qsizetype MediumNumberOffset = 13;   // ABC_12345678.DDD
constexpr qsizetype MediumNumberLength = 3;

QString WithSeparatorAt4th(QString text, QChar separator)
{
    // Text too short to reach that position is returned unchanged.
    if (text.size() > CashRegisterSeparatorIndex)
        text[CashRegisterSeparatorIndex] = separator;
    return text;
}

// The path with every existing part resolved, so that links and "..\" cannot hide that two
// paths are one.
QString ResolvedPath(const QString &path)
{
    // Trailing parts that do not exist yet are peeled off until an existing ancestor is found.
    // That ancestor is made canonical and the peeled parts are appended again. Example:
    // /mnt/a/../b/new is cleaned to /mnt/b/new; if only /mnt/b exists, its canonical path gets
    // /new appended.
    QFileInfo info(QDir::cleanPath(QDir::fromNativeSeparators(path)));
    QStringList rest;
    while (!info.exists() && !info.fileName().isEmpty()) {
        rest.prepend(info.fileName());
        info = QFileInfo(info.absolutePath());
    }
    QString resolved = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    for (const QString &part : rest)
        resolved += u'/' + part;
    return resolved;
}

bool SameOrInside(const QString &path, const QString &folder)
{
    // The added slash keeps /x/ab from counting as inside /x/a.
    return path == folder || path.startsWith(folder + u'/');
}

} // namespace

QStringList StoredMediumFolders(const QString &reportsDir)
{
    QStringList names;
    ListDirectory(reportsDir, QString::fromUtf16(AnyEntryMask), QString::fromUtf16(MediumFolderPattern), true,
                  names, TEntryKind::Folders);
    // Sorted so that PrintersOfMedia, which drops only neighbouring repeats, lists each printer
    // once.
    names.sort();
    return names;
}

QStringList PrintersOfMedia(const QStringList &folders)
{
    QStringList printers;
    for (const QString &folder : folders) {
        const QString printer = WithSeparatorAt4th(folder.left(CashRegisterLength), u' ');
        if (printers.isEmpty() || printers.constLast() != printer)
            printers.append(printer);
    }
    return printers;
}

QStringList MediaOfPrinter(const QStringList &folders, const QString &printer)
{
    const QString key = WithSeparatorAt4th(printer, u'_');
    QStringList media;
    for (const QString &folder : folders) {
        // The printer's separator is turned back into an underscore to match folder names; a match
        // anywhere in the name counts.
        if (folder.contains(key))
            media.append(folder.mid(MediumNumberOffset, MediumNumberLength));
    }
    return media;
}

QString CopyMediumFolderName(const QString &printer, const QString &medium)
{
    return WithSeparatorAt4th(printer + u'.' + medium + QDir::separator(), u'_');
}

void CleanMediumLeftovers(const QString &mediumFolder, const QString &keepPath)
{
    const QString folder = EnsureTrailingChar(mediumFolder);
    const QString keep = keepPath.isEmpty() ? QString() : ResolvedPath(keepPath);
    QStringList names;
    ListDirectory(folder, QString::fromUtf16(TextFileMask), QString::fromUtf16(LeftoverReportPattern), true, names,
                  TEntryKind::Files);
    for (const QString &name : names) {
        const QString path = folder + name;
        // Both paths are resolved, so another spelling of the report being sent still counts as
        // the same file.
        if (!keep.isEmpty() && ResolvedPath(path) == keep)
            continue;
        QFile::remove(path);
        const QString digest = LeftoverDigestPath(folder, name);
        if (QFileInfo::exists(digest))
            QFile::remove(digest);
    }
}

TMediumCopy::TMediumCopy(const QString &reportsDir, const QString &mediumFolderName, const QString &targetText,
                         TFreeSpaceFn freeSpace)
    : fSource(EnsureTrailingChar(reportsDir) + mediumFolderName), fTargetFolder(EnsureTrailingChar(targetText)),
      fFreeSpace(freeSpace ? std::move(freeSpace) : SystemFreeSpace)
{
    // With no target entered, the target medium stays empty and PrepareTarget reports
    // TargetNotCreated without a reason.
    if (!fTargetFolder.isEmpty())
        fTargetMedium = fTargetFolder + mediumFolderName;
}

TMediumCopyResult TMediumCopy::PrepareTarget() const
{
    if (fTargetFolder.isEmpty())
        return {TMediumCopyStep::TargetNotCreated, {}};
    if (QDir::isRelativePath(QDir::fromNativeSeparators(fTargetFolder)))
        return {TMediumCopyStep::TargetNotCreated, u"Podaj pełną ścieżkę napędu lub folderu."_s};
    if (!QDir().mkpath(fTargetFolder))
        return {TMediumCopyStep::TargetNotCreated, {}};
    // Checked after mkpath, so the target folder exists and resolves to its real path.
    if (SameOrInside(ResolvedPath(fTargetMedium), ResolvedPath(fSource)))
        return {TMediumCopyStep::TargetSameAsSource,
                u"Nie można kopiować nośnika do jego własnego folderu."_s};
    return {};
}

bool TMediumCopy::OldCopyExists() const
{
    return !fTargetMedium.isEmpty() && QFileInfo::exists(fTargetMedium);
}

TMediumCopyResult TMediumCopy::CheckRoom() const
{
    if (!QFileInfo(fSource).isDir())
        return {TMediumCopyStep::CopyFailed,
                u"Folder nośnika %1 nie istnieje."_s.arg(QDir::toNativeSeparators(fSource))};
    const qint64 free = fFreeSpace(fTargetFolder);
    // Free space that cannot be read does not block the copy.
    if (free < 0)
        return {};
    const qint64 needed = MeasureTree(fSource).Bytes;
    // The old copy's bytes are freed before the copy starts.
    const qint64 room = free + (OldCopyExists() ? MeasureTree(fTargetMedium).Bytes : 0);
    if (needed > room)
        return {TMediumCopyStep::CopyFailed,
                u"Za mało miejsca: potrzeba %1 MB, dostępne %2 MB."_s.arg(MegabytesText(needed), MegabytesText(room))};
    return {};
}

TMediumCopyResult TMediumCopy::RemoveOldCopy(const TTreeProgress &progress) const
{
    if (TMediumCopyResult room = CheckRoom(); room.Step != TMediumCopyStep::Done)
        return room;
    QString reason;
    if (!RemoveTree(fTargetMedium, reason, progress))
        return {TMediumCopyStep::OldCopyNotRemoved, reason};
    return {};
}

TMediumCopyResult TMediumCopy::Copy(const TTreeProgress &progress) const
{
    // Copy repeats the check, so a call made without RemoveOldCopy is guarded too.
    if (TMediumCopyResult room = CheckRoom(); room.Step != TMediumCopyStep::Done)
        return room;
    QString reason;
    if (!CopyTree(fSource, fTargetMedium, reason, progress))
        return {TMediumCopyStep::CopyFailed, reason};
    return {};
}
