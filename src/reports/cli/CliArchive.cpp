/*
 * Turns the --printer and --medium options, together with the printer and medium a screen
 * remembers, into one medium of the reports folder. SelectMedium builds a TMediaCatalogue of the
 * folder and reads the typed printer. It then asks SelectDevice for the device, which first
 * requires the folder to hold media and normalises a typed printer through ParsePrinter. Finally
 * it lists that device's media and picks one by the --medium number or by ChooseMedium.
 * AddMediumOptions has to be called on the parser before parsing, so that IsSet and Value find
 * these two options later.
 */
#include "reports/cli/CliArchive.h"

#include <QDir>

#include "reports/cli/CliSupport.h"
#include "shared/ArchiveLayout.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr auto PrinterOption = u"printer";
constexpr auto MediumOption = u"medium";

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString ParsePrinter(const QString &typed)
{
    // Trimmed and upper-cased first, so "abc_12345678" becomes "ABC_12345678". At the expected
    // length the underscore at the separator index becomes a space, giving "ABC 12345678". Other
    // lengths keep any underscore and then fail the listed-device check.
    QString text = typed.trimmed().toUpper();
    if (text.size() == CashRegisterLength && text.at(CashRegisterSeparatorIndex) == u'_')
        text[CashRegisterSeparatorIndex] = u' ';
    // The message quotes the text as the user typed it, not the normalised form.
    if (!IsListedDevice(text))
        throw TCliUsageError(u"Nieprawidłowy numer unikatowy drukarki „%1” (oczekiwany np. ABC 12345678)."_s.arg(typed));
    return text;
}

void RequireMedia(const TMediaCatalogue &media, const QString &reportsDir)
{
    if (media.IsEmpty())
        throw TAppError(u"W folderze raportów %1 nie ma żadnego nośnika."_s.arg(Native(reportsDir)));
}

QString SelectDevice(const TMediaCatalogue &media, const QString &reportsDir, const QString &typed,
                     const QString &remembered, bool *fallback)
{
    RequireMedia(media, reportsDir);
    // Cleared before anything else, so a typed printer always reports no fallback.
    if (fallback)
        *fallback = false;
    if (!typed.isEmpty()) {
        QString device = ParsePrinter(typed);
        // A typed printer is never replaced by the remembered one: if it has no media in this
        // folder, the call fails.
        if (!media.HasDevice(device))
            throw TAppError(u"W folderze raportów %1 nie ma nośników drukarki %2."_s.arg(Native(reportsDir), device));
        return device;
    }
    const QStringList devices = media.Devices();
    bool fell = false;
    // ChooseDevice returns an index into devices and sets fell when it did not use the remembered
    // printer.
    const qsizetype ix = ChooseDevice(devices, remembered, fell);
    if (fallback)
        *fallback = fell;
    return devices.at(ix);
}

TCliMedium SelectMedium(const QString &reportsDir, const TCliParser &parser, const TRememberedMedium &remembered)
{
    const TMediaCatalogue media(reportsDir);
    bool fallback = false;
    const QString typed = parser.IsSet(QString::fromUtf16(PrinterOption))
                              ? parser.Value(QString::fromUtf16(PrinterOption))
                              : QString();
    // "--printer" with a blank value is rejected here. SelectDevice treats an empty typed printer
    // as not given, so without this check it would silently use the remembered printer.
    if (parser.IsSet(QString::fromUtf16(PrinterOption)) && typed.trimmed().isEmpty())
        throw TCliUsageError(u"Opcja --printer wymaga numeru unikatowego drukarki."_s);
    const QString device = SelectDevice(media, reportsDir, typed, remembered.Device, &fallback);

    QList<TCliMedium> own;
    QStringList texts;
    // own and texts are filled in step, so an index into texts is also an index into own.
    for (const qsizetype ix : media.MediaOf(device)) {
        own << media.At(ix);
        texts << media.At(ix).MediumText;
    }
    if (parser.IsSet(QString::fromUtf16(MediumOption))) {
        const int number = parser.IntValue(QString::fromUtf16(MediumOption), MinDiskNumber, MaxDiskNumber, 0);
        // The number is matched through its DiskNumberText form against each medium's MediumText,
        // not against a stored number.
        const qsizetype ix = texts.indexOf(DiskNumberText(number));
        if (ix >= 0)
            return own.at(ix);
        throw TAppError(u"Drukarka %1 nie ma nośnika %2 w folderze raportów %3."_s.arg(device, DiskNumberText(number),
                                                                                       Native(reportsDir)));
    }
    // The printer-level fallback flag is passed on to ChooseMedium together with the remembered
    // medium text.
    return own.at(ChooseMedium(texts, remembered.MediumText, fallback));
}

void AddMediumOptions(TCliParser &parser)
{
    parser.Add(QString::fromUtf16(PrinterOption),
               u"Numer unikatowy drukarki, np. \"ABC 12345678\" (domyślnie ostatnio wybrana lub pierwsza)."_s,
               u"numer"_s);
    parser.Add(QString::fromUtf16(MediumOption), u"Numer nośnika, 1-999 (domyślnie ostatnio wybrany lub ostatni)."_s,
               u"n"_s);
}
