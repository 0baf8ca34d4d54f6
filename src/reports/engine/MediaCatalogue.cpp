/*
 * Lists the medium folders of a reports folder and picks the default printer, medium and month for
 * the selectors. The catalogue is built once from a listing sorted by name, so each printer's
 * folders sit together and its highest medium comes last; Devices and MediaOf rely on that order.
 * ScanContents, ListMediumMonths and LoadMediumLabels then look inside one chosen medium folder.
 */
#include "reports/engine/MediaCatalogue.h"

#include <algorithm>

#include <QDir>

#include "shared/ArchiveLayout.h"
#include "shared/ArchiveScan.h"
#include "shared/ProjectUtils.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The ranges before a scan widens them: any real medium lies inside.
constexpr int NoReportYet = 10000;
const QDate LatestDate(9999, 12, 31);
const QDate EarliestDate(2000, 1, 1);
constexpr qsizetype MediumTextLength = 3;

bool IsUpperLetter(QChar ch)
{
    return ch >= u'A' && ch <= u'Z';
}

bool IsDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

} // namespace

bool IsListedDevice(QStringView text)
{
    // Beyond the length and the space at the separator, the places before it must be capital
    // letters, the one just before it may also be a space (so "AB  12345678" passes), and those
    // after it must be digits.
    if (text.size() != CashRegisterLength || text[CashRegisterSeparatorIndex] != u' ')
        return false;
    for (qsizetype i = 0; i < CashRegisterLength; ++i) {
        const QChar ch = text[i];
        if (i < CashRegisterSeparatorIndex - 1 && !IsUpperLetter(ch))
            return false;
        if (i == CashRegisterSeparatorIndex - 1 && !IsUpperLetter(ch) && ch != u' ')
            return false;
        if (i > CashRegisterSeparatorIndex && !IsDigit(ch))
            return false;
    }
    return true;
}

TMediaCatalogue::TMediaCatalogue(const QString &reportsDir, const TScanPump &pump)
{
    QStringList names;
    ListDirectory(reportsDir, QString::fromUtf16(AnyEntryMask), QString::fromUtf16(MediumFolderPattern), true, names,
                  TEntryKind::Folders, pump);
    // Sorting by name puts each printer's media next to each other, in medium order, which Devices
    // and MediaOf depend on.
    names.sort();
    const QString root = EnsureTrailingChar(reportsDir);
    for (const QString &name : std::as_const(names)) {
        TCatalogMedium m;
        // For "ABC_12345678.002", the printer part goes through CashRegisterShownForm, and the
        // three characters after the dot, "002", give Number 2.
        m.Device = CashRegisterShownForm(QStringView(name).first(CashRegisterLength));
        m.MediumText = name.sliced(CashRegisterLength + 1, MediumTextLength);
        m.Number = m.MediumText.toInt();
        m.FolderName = name;
        m.Folder = root + name + QDir::separator();
        fMedia.append(std::move(m));
    }
}

QStringList TMediaCatalogue::Devices() const
{
    QStringList devices;
    for (const TCatalogMedium &m : fMedia) {
        // Only the last added printer is compared, so each printer appears once only because the
        // media are sorted.
        if (devices.isEmpty() || devices.constLast() != m.Device)
            devices.append(m.Device);
    }
    return devices;
}

bool TMediaCatalogue::HasDevice(const QString &device) const
{
    return std::any_of(fMedia.cbegin(), fMedia.cend(), [&](const TCatalogMedium &m) { return m.Device == device; });
}

QList<qsizetype> TMediaCatalogue::MediaOf(const QString &device) const
{
    QList<qsizetype> own;
    for (qsizetype i = 0; i < fMedia.size(); ++i) {
        if (fMedia.at(i).Device == device)
            own.append(i);
    }
    return own;
}

// Setting fallback tells ChooseMedium that the remembered printer was not found, so its remembered
// medium no longer applies.
qsizetype ChooseDevice(const QStringList &devices, const QString &remembered, bool &fallback)
{
    fallback = false;
    if (devices.isEmpty())
        return -1;
    const qsizetype ix = devices.indexOf(remembered);
    if (ix >= 0)
        return ix;
    fallback = true;
    return 0;
}

qsizetype ChooseMedium(const QStringList &mediumTexts, const QString &remembered, bool &fallback)
{
    const qsizetype last = mediumTexts.size() - 1;
    // After a printer fallback the newest medium, the last one, is taken. On an empty list last is
    // -1.
    if (fallback || mediumTexts.isEmpty())
        return last;
    const qsizetype ix = mediumTexts.indexOf(remembered);
    if (ix >= 0)
        return ix;
    fallback = true;
    return last;
}

qsizetype ChooseMonth(const QStringList &months, const QString &remembered, bool selectRemembered)
{
    // With selectRemembered false or the month absent, the last month is taken, or -1 when there
    // are no months.
    const qsizetype ix = selectRemembered ? months.indexOf(remembered) : -1;
    return ix >= 0 ? ix : months.size() - 1;
}

TMediumContents ScanContents(const QString &mediumFolder, const TScanPump &pump)
{
    TMediumContents c;
    // The start values lie outside any real range so that ScanMedium can narrow From and widen To;
    // they are copied out only when entries were found.
    int from = NoReportYet, to = 0;
    QDate first = LatestDate, last = EarliestDate;
    if (!mediumFolder.isEmpty())
        ScanMedium(mediumFolder, c.Entries, &from, &to, &first, &last, pump);
    // An empty medium keeps the zero report numbers and invalid dates of TMediumContents.
    if (!c.IsEmpty()) {
        c.ReportFrom = from;
        c.ReportTo = to;
        c.DateFrom = first;
        c.DateTo = last;
    }
    return c;
}

QStringList ListMediumMonths(const QString &mediumFolder, const TScanPump &pump)
{
    QStringList months;
    if (mediumFolder.isEmpty())
        return months;
    const QString medium = EnsureTrailingChar(mediumFolder);
    QStringList years;
    ListDirectory(medium, QString::fromUtf16(FolderMask), QString::fromUtf16(YearFolderPattern), true, years,
                  TEntryKind::Folders, pump);
    for (const QString &year : std::as_const(years)) {
        QStringList monthFolders;
        ListDirectory(medium + year + QDir::separator(), QString::fromUtf16(FolderMask),
                      QString::fromUtf16(MonthFolderPattern), true, monthFolders, TEntryKind::Folders, pump);
        for (const QString &month : std::as_const(monthFolders)) {
            // Only months the report walk enters: "2024x" or "13" would name a month of nothing.
            if (ValidateArchiveName(year, TArchiveNameKind::YearFolder)
                && ValidateArchiveName(month, TArchiveNameKind::MonthFolder))
                months << MonthText(year.toInt(), month.toInt());
            if (pump)
                pump();
        }
    }
    // The list is built from the year, then month loops, then sorted as a whole.
    months.sort();
    return months;
}

void LoadMediumLabels(const TCatalogMedium &medium, TDiskLabelList &labels, const IClock &clock,
                      const TScanPump &pump)
{
    // A local copy of the printer is passed, not the catalogue medium's own field.
    QString device = medium.Device;
    LoadDiskLabels(medium.Folder, device, labels, clock, pump);
}
