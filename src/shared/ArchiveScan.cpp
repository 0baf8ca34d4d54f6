#include "shared/ArchiveScan.h"

#include <algorithm>
#include <optional>

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include "shared/ArchiveLayout.h"
#include "shared/FolderEntries.h"
#include "shared/ProjectUtils.h"
#include "shared/WorkPool.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ReportNumberDigits = 4;
constexpr QChar EntrySeparator = u'=';

// Bounds of a walk, as the zero-padded texts the folder names are compared with.
struct TDateBounds
{
    QString YearFrom, YearTo, MonthFrom, MonthTo, DayFrom, DayTo;
};

TDateBounds MakeBounds(QDate from, QDate to)
{
    const auto year = [](QDate d) { return u"%1"_s.arg(d.year(), 4, 10, QLatin1Char('0')); };
    const auto two = [](int v) { return u"%1"_s.arg(v, 2, 10, QLatin1Char('0')); };
    TDateBounds b;
    b.YearFrom = year(from);
    b.YearTo = year(to);
    b.MonthFrom = b.YearFrom + two(from.month());
    b.MonthTo = b.YearTo + two(to.month());
    b.DayFrom = b.MonthFrom + two(from.day());
    b.DayTo = b.MonthTo + two(to.day());
    return b;
}

bool Between(const QString &text, const QString &low, const QString &high)
{
    return text >= low && text <= high;
}

// Names of the sub-folders of folder, in the order the file system gives them.
QStringList SubFolders(const QString &folder)
{
    QStringList names;
    for (TFolderEntry &e : ReadFolderEntries(folder)) {
        if (e.IsFolder)
            names.append(std::move(e.Name));
    }
    return names;
}

struct TReportFile
{
    QString Path;
    QString Name;
    QDate Date;
};

// A month folder the walk enters, with the joined YYYYMM text its day folders extend.
struct TMonthFolder
{
    QString Path;
    QString YearMonth;
};

// The valid report files of the valid day folders of one month folder that lie within bounds.
std::vector<TReportFile> MonthReportFiles(const TMonthFolder &month, const TDateBounds *bounds)
{
    const QChar sep = QDir::separator();
    std::vector<TReportFile> files;
    TOpenFolder monthFolder(month.Path);
    for (const TFolderEntry &day : monthFolder.Entries()) {
        if (!day.IsFolder)
            continue;
        const QString joined = month.YearMonth + day.Name;
        const std::optional<QDate> date = DayFolderDate(joined);
        if (!date || (bounds && !Between(joined, bounds->DayFrom, bounds->DayTo)))
            continue;
        const QString dayPath = month.Path + day.Name + sep;
        TOpenFolder dayFolder(monthFolder, day.Name);
        for (TFolderEntry &file : dayFolder.Entries()) {
            if (!file.IsFolder && ValidateArchiveName(file.Name, TArchiveNameKind::ReportFile))
                files.push_back(TReportFile{dayPath + file.Name, std::move(file.Name), *date});
        }
    }
    return files;
}

// Calls onFile for every valid report file of the valid date folders of diskFolder that lie
// within bounds (all of them without bounds), month by month. A medium holds thousands of day
// folders, so the months are listed on several threads; onFile and the pump run on the caller's.
template <typename OnFile>
void WalkReportFiles(const QString &diskFolder, const TDateBounds *bounds, const TScanPump &pump,
                     OnFile onFile)
{
    const QChar sep = QDir::separator();
    const QString disk = EnsureTrailingChar(diskFolder, sep);
    std::vector<TMonthFolder> months;
    for (const QString &year : SubFolders(disk)) {
        if (!ValidateArchiveName(year, TArchiveNameKind::YearFolder)
            || (bounds && !Between(year, bounds->YearFrom, bounds->YearTo)))
            continue;
        const QString yearPath = disk + year + sep;
        for (const QString &month : SubFolders(yearPath)) {
            const QString yearMonth = year + month;
            if (ValidateArchiveName(month, TArchiveNameKind::MonthFolder)
                && (!bounds || Between(yearMonth, bounds->MonthFrom, bounds->MonthTo)))
                months.push_back(TMonthFolder{yearPath + month + sep, yearMonth});
        }
    }
    using TFiles = std::vector<TReportFile>;
    RunInOrder<TFiles>(
        static_cast<int>(months.size()), [](int) { return true; },
        [&](int i) { return MonthReportFiles(months[static_cast<size_t>(i)], bounds); },
        [&](int, TFiles &files) {
            for (const TReportFile &file : files) {
                onFile(file);
                if (pump)
                    pump();
            }
        });
}

bool LessWithoutCase(QStringView a, QStringView b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// Sorts texts that all begin with the same `common` characters (the paths of one medium) by what
// follows them, which orders them as the whole texts would, without comparing the common part.
void SortWithoutCase(QStringList &list, qsizetype common = 0)
{
    std::sort(list.begin(), list.end(), [common](const QString &a, const QString &b) {
        return LessWithoutCase(QStringView(a).sliced(common), QStringView(b).sliced(common));
    });
}

QStringView FileNameOf(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(QDir::separator()));
    return QStringView(path).sliced(slash + 1);
}

// Sorts a walk's files by path and keeps, of several copies of one file name, the last in that
// order (the latest date).
void KeepLatestCopies(const QString &diskFolder, QStringList &files)
{
    SortWithoutCase(files, EnsureTrailingChar(diskFolder, QDir::separator()).size());
    QSet<QString> seen;
    seen.reserve(files.size());
    QStringList kept;
    kept.reserve(files.size());
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        const QString name = FileNameOf(files[i]).toString().toLower();
        if (!seen.contains(name)) {
            seen.insert(name);
            kept.append(files[i]);
        }
    }
    std::reverse(kept.begin(), kept.end());
    files = std::move(kept);
}

// The joined YYYYMMDD of the date folders a walk's file path ends in (".../YYYY/MM/DD/name").
std::optional<QString> DayOfPath(const QString &path)
{
    const auto isSeparator = [](QChar c) { return c == u'/' || c == QDir::separator(); };
    qsizetype cut[4];
    qsizetype at = path.size();
    for (qsizetype &c : cut) {
        do
            --at;
        while (at >= 0 && !isSeparator(path.at(at)));
        if (at < 0)
            return std::nullopt;
        c = at;
    }
    // cut[0] ends the day folder, cut[3] starts the year folder.
    const QStringView year = QStringView(path).sliced(cut[3] + 1, cut[2] - cut[3] - 1);
    const QStringView month = QStringView(path).sliced(cut[2] + 1, cut[1] - cut[2] - 1);
    const QStringView day = QStringView(path).sliced(cut[1] + 1, cut[0] - cut[1] - 1);
    QString joined;
    joined.reserve(year.size() + month.size() + day.size());
    joined.append(year).append(month).append(day);
    return joined;
}

} // namespace

void ListDirectory(const QString &folder, const QString &mask, const QString &pattern,
                   bool clearFirst, QStringList &names, TEntryKind kind, const TScanPump &pump)
{
    const QRegularExpression re(pattern);
    if (clearFirst)
        names.clear();
    if (!re.isValid())
        return;
    const qsizetype firstNew = names.size();
    for (const TFolderEntry &e : ReadFolderEntries(EnsureTrailingChar(folder, QDir::separator()))) {
        const bool wanted = kind == TEntryKind::Any || (kind == TEntryKind::Folders) == e.IsFolder;
        if (wanted && !e.Name.startsWith(u'.') && MatchesMask(e.Name, mask) && re.match(e.Name).hasMatch())
            names.append(e.Name);
        if (pump)
            pump();
    }
    // File systems enumerate in different orders; give every platform the order NTFS gives.
    std::sort(names.begin() + firstNew, names.end(),
              [](const QString &a, const QString &b) { return LessWithoutCase(a, b); });
}

void FindReportFiles(const QString &diskFolder, QStringList &files, QDate dateFrom, QDate dateTo,
                     const TScanPump &pump)
{
    files.clear();
    if (!dateFrom.isValid() || !dateTo.isValid())
        return;
    const TDateBounds bounds = MakeBounds(dateFrom, dateTo);
    WalkReportFiles(diskFolder, &bounds, pump,
                    [&files](const TReportFile &file) { files.append(file.Path); });
    KeepLatestCopies(diskFolder, files);
}

QStringList ReportFilesOfEntries(const QString &diskFolder, const QStringList &entries, QDate dateFrom,
                                 QDate dateTo)
{
    QStringList files;
    if (!dateFrom.isValid() || !dateTo.isValid())
        return files;
    const TDateBounds bounds = MakeBounds(dateFrom, dateTo);
    for (const QString &entry : entries) {
        const QString path = ScanEntryPath(entry);
        const std::optional<QString> day = DayOfPath(path);
        if (day && Between(*day, bounds.DayFrom, bounds.DayTo))
            files.append(path);
    }
    KeepLatestCopies(diskFolder, files);
    return files;
}

void ScanMedium(const QString &diskFolder, QStringList &entries, int *minReport, int *maxReport,
                QDate *minDate, QDate *maxDate, const TScanPump &pump)
{
    entries.clear();
    WalkReportFiles(diskFolder, nullptr, pump, [&](const TReportFile &file) {
        const QStringView digits = QStringView(file.Name).first(ReportNumberDigits);
        entries.append(digits + EntrySeparator + file.Path);
        const int number = digits.toInt();
        if (minReport && number < *minReport)
            *minReport = number;
        if (maxReport && number > *maxReport)
            *maxReport = number;
        if (minDate && (!minDate->isValid() || file.Date < *minDate))
            *minDate = file.Date;
        if (maxDate && (!maxDate->isValid() || file.Date > *maxDate))
            *maxDate = file.Date;
    });
    SortWithoutCase(entries);
}

QString ScanEntryNumber(const QString &entry)
{
    const qsizetype at = entry.indexOf(EntrySeparator);
    return at < 0 ? entry : entry.first(at);
}

QString ScanEntryPath(const QString &entry)
{
    const qsizetype at = entry.indexOf(EntrySeparator);
    return at < 0 ? QString() : entry.sliced(at + 1);
}
