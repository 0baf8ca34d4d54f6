/*
 * Turns the command line into a TSampleArchiveOptions, runs GenerateSampleArchive and prints a
 * summary. The base options are FullMediumOptions when --full-medium is set and the defaults
 * otherwise. Every option given explicitly then overrides that base, so --full-medium can be
 * combined with, for example, --days 5. A bad count, seed or date, or any exception from
 * generation, ends with a prefixed message on stderr and exit code 2. Progress goes to stderr, the
 * summary to stdout, and a finished archive returns 0.
 */
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include "sample-archive/SampleArchive.h"
#include "shared/AppError.h"
#include "shared/CommandLine.h"
#include "shared/TerminalIO.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The one failure code of this program, matching the 2 that the help text announces.
constexpr int ExitFailure = 2;
// The counter is redrawn only on multiples of 50 and on the last report, so 2,200 reports give 44
// redraws.
constexpr int ProgressEvery = 50;
// Decimal megabytes: 2,500,000 bytes print as 2.5 MB.
constexpr double BytesPerMegabyte = 1e6;

// Returns ExitFailure so that callers can write `return Fail(...)` directly.
int Fail(const QString &message)
{
    WriteStderr(u"pelvaro-sample-archive: "_s + message + u'\n');
    return ExitFailure;
}

// When the option is absent, returns fallback and leaves ok as it was. Otherwise toInt overwrites
// ok, and ok is then cleared for values that are not above zero, so "0" or "-3" give false. The
// parsed value is returned even when ok is false, so callers must test ok before trusting it.
int PositiveOption(const TProgramCommandLine &parser, const QString &name, int fallback, bool &ok)
{
    if (!parser.IsSet(name))
        return fallback;
    const int value = parser.Value(name).toInt(&ok);
    ok = ok && value > 0;
    return value;
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareConsole();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"pelvaro-sample-archive"_s);

    TProgramCommandLine parser(
        u"pelvaro-sample-archive"_s,
        u"Tworzy przykładowe archiwum kopii elektronicznej: foldery nośników z raportami, etykietami "
        u"i plikami skrótów. Kod wyjścia: 0 archiwum gotowe, 2 błąd (folder, zapis, wiersz poleceń)."_s);
    parser.AddArgument(u"folder"_s, u"Folder archiwum (tworzony, gdy go brak)."_s);
    const QList<QCommandLineOption> optionList{
        {u"printers"_s, u"Liczba drukarek (domyślnie 1)."_s, u"n"_s},
        {u"media"_s, u"Liczba nośników każdej drukarki (domyślnie 2; ostatni otwarty)."_s, u"n"_s},
        {u"days"_s, u"Liczba dni na nośniku (domyślnie 30)."_s, u"n"_s},
        {u"receipts"_s, u"Liczba paragonów dziennie (domyślnie 20)."_s, u"n"_s},
        {u"seed"_s, u"Ziarno generatora (domyślnie 1)."_s, u"n"_s},
        {u"first-date"_s, u"Data pierwszego raportu, RRRR-MM-DD (domyślnie 2024-01-02)."_s, u"data"_s},
        {u"frame-key"_s, u"Klucz szyfru ramek (16 znaków ASCII) dla plików skrótów."_s, u"klucz"_s},
        {u"all-closed"_s, u"Zamknij także ostatni nośnik każdej drukarki."_s},
        {u"one-currency"_s, u"Bez zmiany waluty ewidencyjnej."_s},
        {u"fixed-rates"_s, u"Bez zmiany stawek PTU."_s},
        {u"full-medium"_s, u"Pełny nośnik: 2200 raportów po 150-400 KB (do pomiarów)."_s},
    };
    for (const QCommandLineOption &option : optionList)
        parser.Add(option);
    // A set optional means the parser has already finished the run, and its value becomes the exit
    // status.
    if (const std::optional<int> status = parser.Process(QCoreApplication::arguments()))
        return *status;
    const QStringList positional = parser.Arguments();
    if (positional.size() != 1)
        return parser.UsageError(u"Podaj jeden folder archiwum."_s);

    // FullMediumOptions gets the raw folder here, but Root is replaced by its absolute form on the
    // next line; that form is what the summary prints.
    TSampleArchiveOptions options = parser.IsSet(u"full-medium"_s) ? FullMediumOptions(positional[0])
                                                                   : TSampleArchiveOptions{};
    options.Root = QDir(positional[0]).absolutePath();
    bool ok = true;
    options.Printers = PositiveOption(parser, u"printers"_s, options.Printers, ok);
    options.MediaPerPrinter = PositiveOption(parser, u"media"_s, options.MediaPerPrinter, ok);
    options.DaysPerMedium = PositiveOption(parser, u"days"_s, options.DaysPerMedium, ok);
    options.ReceiptsPerDay = PositiveOption(parser, u"receipts"_s, options.ReceiptsPerDay, ok);
    // One test of ok, made after all four counts have been read, covers printers, media, days and
    // receipts together.
    if (!ok)
        return Fail(u"Liczby drukarek, nośników, dni i paragonów muszą być dodatnie."_s);
    if (parser.IsSet(u"seed"_s)) {
        options.Seed = parser.Value(u"seed"_s).toULongLong(&ok);
        if (!ok)
            return Fail(u"Nieprawidłowe ziarno: %1"_s.arg(parser.Value(u"seed"_s)));
    }
    if (parser.IsSet(u"first-date"_s)) {
        // Only ISO dates such as 2024-01-02 are accepted; "2024-13-01" gives an invalid date and
        // fails.
        options.FirstDate = QDate::fromString(parser.Value(u"first-date"_s), Qt::ISODate);
        if (!options.FirstDate.isValid())
            return Fail(u"Nieprawidłowa data: %1"_s.arg(parser.Value(u"first-date"_s)));
    }
    if (parser.IsSet(u"frame-key"_s))
        options.FrameKey = parser.Value(u"frame-key"_s).toLatin1();
    if (parser.IsSet(u"all-closed"_s))
        options.LastMediumOpen = false;
    // The two switches turn off changes that are on by default, so the fields are set on every
    // run, not only when a switch is present.
    options.SecondCurrency = !parser.IsSet(u"one-currency"_s);
    options.RateChange = !parser.IsSet(u"fixed-rates"_s);

    QElapsedTimer timer;
    timer.start();
    try {
        // The callback always returns true, so generation is never stopped from here.
        const TSampleArchive archive = GenerateSampleArchive(options, [](int done, int total) {
            if (done % ProgressEvery == 0 || done == total)
                std::fprintf(stderr, "\rRaporty: %d z %d", done, total);
            return true;
        });
        std::fprintf(stderr, "\n");
        std::printf("Archiwum: %s\nNośniki: %lld, pliki: %d, bajty: %lld (%.1f MB), czas: %.1f s\n",
                    QDir::toNativeSeparators(options.Root).toUtf8().constData(), static_cast<long long>(archive.Media.size()),
                    archive.Files, static_cast<long long>(archive.Bytes), archive.Bytes / BytesPerMegabyte,
                    timer.elapsed() / 1000.0);
    } catch (const std::exception &e) {
        // Write errors and a stop raised inside generation both arrive here and become exit code
        // 2.
        return Fail(ErrorText(e));
    }
    return 0;
}
