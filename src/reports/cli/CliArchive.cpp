#include "CliArchive.h"

#include <QDir>

#include "CliSupport.h"
#include "ProjectUtils.h"
#include "TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int NoReportYet = 10000;
const QDate LatestDate(9999, 12, 31);
const QDate EarliestDate(2000, 1, 1);
constexpr auto PrinterOption = u"printer";
constexpr auto MediumOption = u"medium";

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

TMediumContents ScanContents(const QString &mediumFolder)
{
    TMediumContents c;
    int from = NoReportYet, to = 0;
    QDate first = LatestDate, last = EarliestDate;
    ScanMedium(mediumFolder, c.Entries, &from, &to, &first, &last);
    if (!c.IsEmpty()) {
        c.ReportFrom = from;
        c.ReportTo = to;
        c.DateFrom = first;
        c.DateTo = last;
    }
    return c;
}

QList<TCliMedium> ListMedia(const QString &reportsDir)
{
    QStringList names;
    ListDirectory(reportsDir, QString::fromUtf16(AnyEntryMask), QString::fromUtf16(MediumFolderPattern), true, names,
                  TEntryKind::Folders);
    names.sort();
    QList<TCliMedium> media;
    for (const QString &name : std::as_const(names)) {
        const std::optional<TMediumFolder> parsed = ParseMediumFolderName(name);
        if (!parsed)
            continue;
        media.append({parsed->CashRegister, parsed->DiskText, parsed->DiskNumber,
                      EnsureTrailingChar(reportsDir) + name + QDir::separator()});
    }
    return media;
}

QString ParsePrinter(const QString &typed)
{
    QString text = typed.trimmed().toUpper();
    if (text.size() == CashRegisterLength && text.at(CashRegisterSeparatorIndex) == u'_')
        text[CashRegisterSeparatorIndex] = u' ';
    if (!IsShownCashRegister(text))
        throw TCliUsageError(u"Nieprawidłowy numer unikatowy drukarki „%1” (oczekiwany np. ABC 12345678)."_s.arg(typed));
    return text;
}

QString SelectDevice(const QList<TCliMedium> &media, const QString &reportsDir, const QString &typed,
                     const QString &remembered, bool *fallback)
{
    if (media.isEmpty())
        throw TAppError(u"W folderze raportów %1 nie ma żadnego nośnika."_s.arg(Native(reportsDir)));
    const auto hasDevice = [&](const QString &device) {
        return std::any_of(media.cbegin(), media.cend(), [&](const TCliMedium &m) { return m.Device == device; });
    };
    if (fallback)
        *fallback = false;
    if (!typed.isEmpty()) {
        QString device = ParsePrinter(typed);
        if (!hasDevice(device))
            throw TAppError(u"W folderze raportów %1 nie ma nośników drukarki %2."_s.arg(Native(reportsDir), device));
        return device;
    }
    if (hasDevice(remembered))
        return remembered;
    if (fallback)
        *fallback = true;
    return media.first().Device;
}

TCliMedium SelectMedium(const QString &reportsDir, const TCliParser &parser, const TRememberedMedium &remembered)
{
    const QList<TCliMedium> media = ListMedia(reportsDir);
    bool fallback = false;
    const QString typed = parser.IsSet(QString::fromUtf16(PrinterOption))
                              ? parser.Value(QString::fromUtf16(PrinterOption))
                              : QString();
    if (parser.IsSet(QString::fromUtf16(PrinterOption)) && typed.trimmed().isEmpty())
        throw TCliUsageError(u"Opcja --printer wymaga numeru unikatowego drukarki."_s);
    const QString device = SelectDevice(media, reportsDir, typed, remembered.Device, &fallback);

    QList<TCliMedium> own;
    for (const TCliMedium &m : media) {
        if (m.Device == device)
            own << m;
    }
    const auto withText = [&](const QString &text) -> const TCliMedium * {
        for (const TCliMedium &m : own) {
            if (m.MediumText == text)
                return &m;
        }
        return nullptr;
    };
    if (parser.IsSet(QString::fromUtf16(MediumOption))) {
        const int number = parser.IntValue(QString::fromUtf16(MediumOption), MinDiskNumber, MaxDiskNumber, 0);
        if (const TCliMedium *m = withText(DiskNumberText(number)))
            return *m;
        throw TAppError(u"Drukarka %1 nie ma nośnika %2 w folderze raportów %3."_s.arg(device, DiskNumberText(number),
                                                                                       Native(reportsDir)));
    }
    if (!fallback) {
        if (const TCliMedium *m = withText(remembered.MediumText))
            return *m;
    }
    return own.last();
}

void AddMediumOptions(TCliParser &parser)
{
    parser.Add(QString::fromUtf16(PrinterOption),
               u"Numer unikatowy drukarki, np. \"ABC 12345678\" (domyślnie ostatnio wybrana lub pierwsza)."_s,
               u"numer"_s);
    parser.Add(QString::fromUtf16(MediumOption), u"Numer nośnika, 1-999 (domyślnie ostatnio wybrany lub ostatni)."_s,
               u"n"_s);
}

void LoadMediumLabels(const TCliMedium &medium, TDiskLabelList &labels)
{
    QString device = medium.Device;
    LoadDiskLabels(medium.Folder, device, labels);
}
