/*
 * Checks a medium folder's stored copies against their digest files and the medium key, and turns
 * the result into a report text. VerifyMedium first requires the folder tree to open, scans the
 * copies and widens their range by the medium's own label. It then hashes the copies in parallel
 * with TVerifier::Examine, records the findings in copy order with Record, adds reports missing
 * from the range, checks the label files and finally the key file over the digests gathered.
 * TVerifier counts the digest files that did and did not open with the frame key, which flags a
 * suspect key when none opened. MediumVerifyReport prints each finding, the key state and a
 * verdict.
 */
#include "reports/engine/MediumVerify.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include <QDir>
#include <QFileInfo>

#include "reports/engine/ReportFormat.h"
#include "shared/WorkPool.h"
#include "shared/AppError.h"
#include "shared/ArchiveLayout.h"
#include "shared/ArchiveScan.h"
#include "shared/DigestSeal.h"
#include "shared/ProjectUtils.h"
#include "shared/TBlowfish_cipher_class.h"
#include "shared/TDiskLabel_class.h"
#include "shared/TextReader.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ReportDigits = 4;
// Above any four-digit report number: a start value any real report lowers, and the sort key that
// puts label findings (report 0) after all report findings.
constexpr int NoReportYet = 10000;
constexpr int DateFolderLevels = 3;         // year, month, day
const QDate LatestDate(9999, 12, 31);
const QDate EarliestDate(2000, 1, 1);

struct TRange
{
    // The defaults make an empty range, From above To and DateFrom after DateTo, until a scan
    // widens it.
    int From = NoReportYet;
    int To = 0;
    QDate DateFrom = LatestDate;
    QDate DateTo = EarliestDate;
};

// The copies on disk, widened by the medium's own label: its first report always, its last one
// once the medium is closed (an open label says 2200).
TRange StoredRange(const TRange &scanned, const TDiskLabelList &labels, int diskNumber)
{
    TRange r = scanned;
    const int ix = labels.ixOfDisk(diskNumber);
    if (ix < 0)
        return r;
    const TDiskLabel &label = labels.Items(ix);
    if (label.ReportFrom > 0) {
        r.From = std::min(r.From, label.ReportFrom);
        if (label.ReportFromDate.isValid())
            r.DateFrom = std::min(r.DateFrom, label.ReportFromDate);
    }
    // Only a closed label with an end no lower than its start widens the end.
    if (label.IsClosed() && label.ReportTo >= label.ReportFrom) {
        r.To = std::max(r.To, label.ReportTo);
        if (label.ReportToDate.isValid())
            r.DateTo = std::max(r.DateTo, label.ReportToDate);
    }
    // Nothing scanned and an open label starting at 120: From becomes 120, To is 0, so it is
    // raised to 120, a one-report range.
    if (r.To < r.From)
        r.To = r.From;
    return r;
}

class TVerifier
{
public:
    TVerifier(const QString &folder, QByteArrayView frameKey, const TProgressFn &progress, TMediumVerifyResult &out)
        : fFolder(EnsureTrailingChar(folder)), fCipher(frameKey), fProgress(progress), fOut(out)
    {
    }

    // What one copy and its digest file say; reads files only, so copies are examined on several
    // threads at once.
    struct TExamined
    {
        std::optional<TSha1> Digest;   // nothing when the copy cannot be read
        // Stays Missing when the copy could not be read, since no digest file is checked then.
        TSealCheck Seal = TSealCheck::Missing;
    };

    TExamined Examine(const QString &path, const QString &sealPath, int report) const
    {
        TExamined e;
        // Report 0 marks a label, which has its own size limit.
        e.Digest = Sha1OfStoredFile(path, report > 0 ? MaxReportFileBytes : MaxLabelFileBytes);
        if (e.Digest)
            e.Seal = CheckDigestFile(sealPath, *e.Digest, fCipher);
        return e;
    }

    // Checks one copy against its digest file; returns the copy's digest when it could be read.
    std::optional<TSha1> CheckCopy(const QString &path, const QString &sealPath, int report)
    {
        // Examine and Record in one step on the calling thread; used for the labels.
        return Record(Examine(path, sealPath, report), path, report);
    }

    // Unlike Examine this changes the result and the counters. Matches and Differs count as
    // opened, Unopened as not opened, and Missing counts as neither.
    std::optional<TSha1> Record(const TExamined &e, const QString &path, int report)
    {
        if (!e.Digest) {
            fOut.Findings.append({TCopyFault::Unreadable, report, path});
            return std::nullopt;
        }
        switch (e.Seal) {
        case TSealCheck::Matches:
            ++fOpened;
            break;
        case TSealCheck::Differs:
            ++fOpened;
            fOut.Findings.append({TCopyFault::Altered, report, path});
            break;
        case TSealCheck::Unopened:
            ++fUnopened;
            fOut.Findings.append({TCopyFault::BadDigestFile, report, path});
            break;
        case TSealCheck::Missing:
            fOut.Findings.append({TCopyFault::NoDigest, report, path});
            break;
        }
        return e.Digest;
    }

    // Without a callback the answer is always true; otherwise it is the callback's, which
    // VerifyMedium passes to RunInOrder as whether to go on.
    bool Step(int done, int total) { return !fProgress || fProgress(done, total); }

    void CheckLabels()
    {
        QStringList names;
        ListDirectory(fFolder, QString::fromUtf16(LabelFileMask), QString::fromUtf16(LabelFilePattern), true, names,
                      TEntryKind::Files);
        for (const QString &name : std::as_const(names)) {
            // Names that fail IsSafeLabelFileName are skipped with no count and no finding.
            if (!IsSafeLabelFileName(name))
                continue;
            ++fOut.LabelsChecked;
            CheckCopy(fFolder + name, LabelDigestPath(fFolder, name), 0);
        }
    }

    // Maps the digest file's result onto the key state and counts opened and unopened files the
    // same way Record does.
    void CheckKey(const QString &keyFile, const TSha1 &diskKey)
    {
        switch (CheckDigestFile(keyFile, diskKey, fCipher)) {
        case TSealCheck::Matches:
            fOut.Key = TKeyState::Matches;
            ++fOpened;
            break;
        case TSealCheck::Differs:
            fOut.Key = TKeyState::Differs;
            ++fOpened;
            break;
        case TSealCheck::Unopened:
            fOut.Key = TKeyState::BadKeyFile;
            ++fUnopened;
            break;
        case TSealCheck::Missing:
            fOut.Key = TKeyState::Missing;
            break;
        }
    }

    // True only when some digest file was found but none opened with the frame key.
    bool NothingOpened() const { return fUnopened > 0 && fOpened == 0; }

private:
    const QString fFolder;
    const TBlowfish_cipher fCipher;
    // Held by reference: the caller's callback must outlive the verifier.
    const TProgressFn &fProgress;
    TMediumVerifyResult &fOut;
    int fOpened = 0;
    int fUnopened = 0;
};

// The medium folder and its date folders must open: an unreadable folder lists as empty, which
// would hide every copy in it.
void RequireReadableTree(const QString &folder, int depth)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The error_code forms report failures instead of throwing. With depth 3 the walk reaches the
    // year, month and day folders, and symlinked folders are not entered.
    fs::directory_iterator it(fs::path(folder.toStdU16String()), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code kindError;
        if (depth > 0 && it->is_directory(kindError) && !it->is_symlink(kindError))
            RequireReadableTree(QString::fromStdU16String(it->path().u16string()), depth - 1);
    }
    // An error opening or stepping through this folder or any folder below it throws; an error
    // only when reading an entry's kind is ignored.
    if (error)
        throw TAppError(u"Nie można odczytać folderu %1."_s.arg(EnsureTrailingChar(QDir::toNativeSeparators(folder))));
}

int EntryReport(const QString &entry)
{
    // The report number from the number part of a scan entry.
    return ScanEntryNumber(entry).toInt();
}

// The disk key as the archiver computes it, over the digests of the copies read.
std::optional<TSha1> DiskKey(const QString &folder, const TRange &range, const std::map<QString, TSha1> &digests)
{
    // Only copies whose digest was read are found here; any other copy gives no digest to
    // ComputeDiskKey.
    const auto digestOf = [&digests](int, const QString &copy) -> std::optional<TSha1> {
        const auto digest = digests.find(copy);
        if (digest == digests.end())
            return std::nullopt;
        return digest->second;
    };
    const TDiskKeyResult key =
        ComputeDiskKey(ReportCopiesByNumber(folder, range.DateFrom, range.DateTo), range.From, range.To, digestOf);
    // Without a Done end no key is returned, and VerifyMedium then reports NotChecked.
    if (key.End != TDiskKeyEnd::Done)
        return std::nullopt;
    return key.Key;
}

QString RelativePath(const QString &folder, const QString &path)
{
    return QDir::toNativeSeparators(QDir(folder).relativeFilePath(path));
}

QString NumberText(int report)
{
    // Four digits, zero-padded: 7 gives "0007".
    return u"%1"_s.arg(report, ReportDigits, 10, QLatin1Char('0'));
}

} // namespace

bool TMediumVerifyResult::Intact() const
{
    // NotSealed counts as intact, since a medium that is not closed has no key yet.
    return !Interrupted && !NoCopies && Findings.isEmpty()
        && (Key == TKeyState::Matches || Key == TKeyState::NotSealed);
}

TMediumVerifyResult VerifyMedium(const QString &mediumFolder, const QString &cashRegister, int diskNumber,
                                 const TDiskLabelList &labels, QByteArrayView frameKey, const TProgressFn &progress)
{
    TMediumVerifyResult out;
    const QString folder = EnsureTrailingChar(mediumFolder);
    // A missing folder throws rather than reporting every copy as missing.
    if (!QFileInfo(folder).isDir())
        throw TAppError(u"Folder nośnika %1 nie istnieje."_s.arg(QDir::toNativeSeparators(folder)));
    // Checked before the scan, since ScanMedium would list an unreadable folder as empty.
    RequireReadableTree(folder, DateFolderLevels);
    TVerifier verifier(folder, frameKey, progress, out);

    QStringList entries;
    TRange scanned;
    ScanMedium(folder, entries, &scanned.From, &scanned.To, &scanned.DateFrom, &scanned.DateTo);
    const TRange range = StoredRange(scanned, labels, diskNumber);
    // The medium's own label is the one whose first line holds its number, whatever the file's
    // name. Open and with no copy beside it, the medium was just started: nothing is missing yet.
    const int own = labels.ixOfDisk(diskNumber);
    out.NoReportsYet = entries.isEmpty() && own >= 0 && !labels.Items(own).IsClosed();
    // Requires To above 0 as well as a non-empty range; without it no range is set and no report
    // can be missing.
    const bool anyReport = !out.NoReportsYet && range.From <= range.To && range.To > 0;
    if (anyReport) {
        out.ReportFrom = range.From;
        out.ReportTo = range.To;
    }

    std::map<QString, TSha1> digests;
    // The report numbers of the copies found, used to find gaps in the range.
    std::map<int, bool> present;
    const int total = static_cast<int>(entries.size());
    using TExamined = TVerifier::TExamined;
    // examine only reads files and the const verifier, so it can run on several threads; record
    // changes digests, present and out.
    const std::function<TExamined(int)> examine = [&](int i) {
        const QString path = ScanEntryPath(entries.at(i));
        return verifier.Examine(path, DigestFilePath(path), EntryReport(entries.at(i)));
    };
    const std::function<void(int, TExamined &)> record = [&](int i, TExamined &e) {
        const QString path = ScanEntryPath(entries.at(i));
        const int report = EntryReport(entries.at(i));
        // Marked even when the copy cannot be read, so such a report is found Unreadable, not
        // Missing.
        present[report] = true;
        ++out.ReportsChecked;
        if (const std::optional<TSha1> digest = verifier.Record(e, path, report))
            digests.emplace(path, *digest);
    };
    // The copies are hashed on every core; their findings come in the order of the copies.
    if (!RunInOrder<TExamined>(total, [&](int i) { return verifier.Step(i, total); }, examine, record)) {
        out.Interrupted = true;
        // An interrupted check returns at once, with no missing, label or key checks.
        return out;
    }
    // Reports completion; the callback's answer is not used here.
    verifier.Step(total, total);

    QList<TCopyFinding> missing;
    for (int n = out.ReportFrom; anyReport && n <= out.ReportTo; ++n) {
        if (!present.contains(n))
            missing.append({TCopyFault::Missing, n, QString()});
    }
    // Missing reports go first, then the stable sort orders by report number. Missing 12 and
    // Altered 12 stay in that order, and label findings (report 0) go last.
    out.Findings = missing + out.Findings;
    std::stable_sort(out.Findings.begin(), out.Findings.end(), [](const TCopyFinding &a, const TCopyFinding &b) {
        return (a.Report == 0 ? NoReportYet : a.Report) < (b.Report == 0 ? NoReportYet : b.Report);
    });
    // Label findings come after the sort, so they follow every report finding.
    verifier.CheckLabels();
    // No label carries this medium's number. The file named for it is either present but not its
    // own (NotOwnLabel) or absent (Missing).
    if (own < 0) {
        const QString named = folder + LabelFileName(diskNumber);
        out.Findings.append({QFileInfo::exists(named) ? TCopyFault::NotOwnLabel : TCopyFault::Missing, 0, named});
    }
    out.NoCopies = out.ReportsChecked == 0 && out.LabelsChecked == 0;

    out.KeyFile = KeyFilePath(folder, cashRegister, diskNumber);
    const bool closed = own >= 0 && labels.Items(own).IsClosed();
    if (!QFileInfo::exists(out.KeyFile)) {
        // No key file is a fault only for a closed medium.
        out.Key = closed ? TKeyState::Missing : TKeyState::NotSealed;
    } else {
        // A medium sealed without reports holds the digest of no bytes.
        const std::optional<TSha1> key = anyReport ? DiskKey(folder, range, digests) : Sha1OfBytes({});
        if (key)
            verifier.CheckKey(out.KeyFile, *key);
        else
            out.Key = TKeyState::NotChecked;
    }
    // Uses the counts from both the copies and the key file.
    out.FrameKeySuspect = verifier.NothingOpened();
    return out;
}

QStringList MediumVerifyReport(const TMediumVerifyResult &r, const QString &mediumFolder, const QString &device,
                               const QString &medium)
{
    QStringList lines;
    lines << u"Sprawdzenie nośnika"_s << u"Drukarka fiskalna: "_s + device << u"Wybrany nośnik: "_s + medium;
    // A range is shown only when VerifyMedium set one; otherwise the line says whether the medium
    // has just been started or holds no reports.
    if (r.ReportTo > 0)
        lines << u"Raporty od %1 do %2, sprawdzone kopie: %3, etykiety: %4"_s.arg(NumberText(r.ReportFrom),
                                                                                 NumberText(r.ReportTo))
                     .arg(r.ReportsChecked)
                     .arg(r.LabelsChecked);
    else if (r.NoReportsYet)
        lines << u"Brak kopii raportów: nośnik dopiero rozpoczęty, etykiety: %1"_s.arg(r.LabelsChecked);
    else
        lines << u"Brak raportów na nośniku, etykiety: %1"_s.arg(r.LabelsChecked);
    lines << QString();

    for (const TCopyFinding &f : r.Findings) {
        // Report 0 is named as a label.
        const QString what = f.Report > 0 ? u"raport %1"_s.arg(NumberText(f.Report)) : u"etykieta"_s;
        const QString where = RelativePath(mediumFolder, f.Path);
        switch (f.Fault) {
        case TCopyFault::Missing:
            // A missing report has no path, so only its number is shown; a missing label shows its
            // path.
            lines << (f.Report > 0 ? u"Brak kopii: raport %1"_s.arg(NumberText(f.Report))
                                   : u"Brak kopii: etykieta, %1"_s.arg(where));
            break;
        case TCopyFault::NoDigest:
            lines << u"Bez pliku skrótu: %1, %2"_s.arg(what, where);
            break;
        case TCopyFault::Altered:
            lines << u"Kopia zmieniona: %1, %2"_s.arg(what, where);
            break;
        case TCopyFault::BadDigestFile:
            lines << u"Nieczytelny plik skrótu: %1, %2"_s.arg(what, where);
            break;
        case TCopyFault::Unreadable:
            lines << u"Nie można odczytać kopii: %1, %2"_s.arg(what, where);
            break;
        case TCopyFault::NotOwnLabel:
            lines << u"Brak etykiety nośnika: %1 nie ma w pierwszym wierszu numeru tego nośnika albo nie daje się "
                     u"odczytać"_s.arg(where);
            break;
        }
    }
    if (!r.Findings.isEmpty())
        lines << QString();

    const QString keyName = QFileInfo(r.KeyFile).fileName();
    switch (r.Key) {
    case TKeyState::NotSealed:
        lines << u"Klucz nośnika: brak (nośnik nie jest zamknięty)"_s;
        break;
    case TKeyState::Missing:
        lines << u"Klucz nośnika: brak pliku %1, choć nośnik jest zamknięty"_s.arg(keyName);
        break;
    case TKeyState::Matches:
        lines << u"Klucz nośnika: zgodny (%1)"_s.arg(keyName);
        break;
    case TKeyState::Differs:
        lines << u"Klucz nośnika: NIEZGODNY z raportami %1-%2 (%3)"_s.arg(NumberText(r.ReportFrom),
                                                                            NumberText(r.ReportTo), keyName);
        break;
    case TKeyState::BadKeyFile:
        lines << u"Klucz nośnika: nieczytelny plik %1"_s.arg(keyName);
        break;
    case TKeyState::NotChecked:
        lines << u"Klucz nośnika: nie sprawdzony, bo brakuje kopii raportu lub jest nieczytelna (%1)"_s.arg(keyName);
        break;
    }
    if (r.FrameKeySuspect)
        lines << u"Żaden plik skrótu nie otwiera się kluczem szyfrowania ramek z ustawień: klucz różni się "
                 u"od klucza archiwizatora."_s;
    if (r.NoCopies)
        lines << u"Na nośniku nie ma żadnej kopii: ani raportu, ani etykiety."_s;
    if (r.Interrupted)
        lines << InterruptedText.toString();
    lines << QString();
    if (!r.Intact()) {
        // The count is the findings, plus one for any key state other than Matches or NotSealed,
        // plus one for no copies. For example, two findings and Differs give 3. An interruption
        // adds nothing to the count.
        const qsizetype keyProblem = r.Key == TKeyState::Matches || r.Key == TKeyState::NotSealed ? 0 : 1;
        lines << u"Wynik: NOŚNIK NARUSZONY (problemy: %1)."_s.arg(r.Findings.size() + keyProblem
                                                                   + (r.NoCopies ? 1 : 0));
    } else if (r.NoReportsYet) {
        lines << u"Wynik: nośnik nienaruszony, jeszcze bez kopii raportów."_s;
    } else {
        lines << u"Wynik: nośnik nienaruszony."_s;
    }
    return lines;
}
