/*
 * Command-line front end of the printer simulator. It checks every option into a TSessionOptions
 * before any port is opened. It then opens either the named serial port or its own pseudoterminal,
 * and runs either the link probe or a full RunPrinterSession. Finally it prints the result on
 * stdout. Exit codes follow the help text: 0 when everything agreed, 1 for a TProtocolMismatch or
 * any probe finding, and 2 for every other failure.
 */
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QSaveFile>

#include "shared/AppError.h"
#include "shared/CommandLine.h"
#include "shared/TDF_Params_class.h"
#include "shared/TerminalIO.h"
#include "tervio-sim/PrinterExchange.h"
#include "tervio-sim/PrinterFrames.h"
#include "tervio-sim/PrinterPort.h"
#include "tervio-sim/PrinterProbe.h"
#include "tervio-sim/PrinterSession.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ExitMismatch = 1;
constexpr int ExitFailure = 2;
// Printed megabytes are decimal while --day-bytes suffixes are binary, so "200M" means 209,715,200
// bytes and is later shown as 209.72 MB.
constexpr double BytesPerMegabyte = 1e6;
constexpr qint64 KiloByte = 1024;
constexpr int DefaultWaitSeconds = 30;
constexpr int ProgressSteps = 10;
constexpr int MillisecondsPerSecond = 1000;

// Without --pty this uses the single positional argument, which main has already required. With
// --pty it writes the slave path and a newline through QSaveFile, so the archiver reading that
// file sees the whole path only after commit. Any write failure throws TAppError, which main turns
// into exit 2.
std::unique_ptr<IPrinterPort> OpenPort(const TProgramCommandLine &parser)
{
    if (!parser.IsSet(u"pty"_s))
        return std::make_unique<TSerialPrinterPort>(parser.Arguments().constFirst());
    auto pty = std::make_unique<TPtyPrinterPort>();
    QSaveFile file(parser.Value(u"pty"_s));
    if (!file.open(QIODevice::WriteOnly) || file.write(pty->SlavePath().toLocal8Bit() + '\n') < 0 || !file.commit())
        throw TAppError(u"Nie można zapisać ścieżki pseudoterminala do %1"_s.arg(parser.Value(u"pty"_s)));
    return pty;
}

// The leading newline ends any progress line still being rewritten with "\r". Returning the code
// lets callers write "return Fail(...)".
int Fail(int code, const QString &message)
{
    WriteStderr(u"\ntervio-sim: "_s + message + u'\n');
    return code;
}

// "300000", "300K", "200M".
qint64 ByteCount(const QString &text, bool &ok)
{
    // The suffix is case-insensitive and surrounding blanks are dropped. For example, " 300k "
    // becomes "300K", which gives 300 × 1024 = 307,200. A number without a suffix is taken as
    // plain bytes.
    QString digits = text.trimmed().toUpper();
    qint64 unit = 1;
    if (digits.endsWith(u'K'))
        unit = KiloByte;
    else if (digits.endsWith(u'M'))
        unit = KiloByte * KiloByte;
    if (unit > 1)
        digits.chop(1);
    const qint64 value = digits.toLongLong(&ok);
    // Zero, negative and non-numeric text all clear ok, so "0", "-5K" and "K" are rejected.
    ok = ok && value > 0;
    return value * unit;
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareConsole();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"tervio-sim"_s);

    TProgramCommandLine parser(
        u"tervio-sim"_s,
        u"Wirtualna drukarka Tervio 38KX: wysyła do archiwizatora kopie wydruków kolejnych dni, etykietę "
        u"nośnika i klucz nośnika, sprawdzając każdą odpowiedź. Kod wyjścia: 0 sesja zgodna, 1 rozbieżność "
        u"z odpowiedziami archiwizatora, 2 błąd (port, plik, wiersz poleceń)."_s);
    parser.AddArgument(u"port"_s, u"Ścieżka portu szeregowego (np. /dev/pts/3, /dev/ttyUSB0)."_s);
    const QList<QCommandLineOption> optionList{
        {u"days"_s, u"Liczba dni (domyślnie 3)."_s, u"n"_s},
        {u"first-report"_s, u"Numer pierwszego raportu dobowego (domyślnie 1)."_s, u"n"_s},
        {u"first-date"_s, u"Data pierwszego raportu, RRRR-MM-DD (domyślnie tyle dni przed dziś)."_s, u"data"_s},
        {u"printer"_s, u"Numer unikatowy drukarki (domyślnie \"TRV 00012345\")."_s, u"numer"_s},
        {u"nip"_s, u"NIP użytkownika drukarki."_s, u"nip"_s},
        {u"medium"_s, u"Numer nośnika (domyślnie 1)."_s, u"n"_s},
        {u"fresh"_s, u"Rozpocznij istniejący nośnik od nowa."_s},
        {u"seed"_s, u"Ziarno generatora wydruków (domyślnie 1)."_s, u"n"_s},
        {u"receipts"_s, u"Liczba paragonów dziennie (domyślnie 20)."_s, u"n"_s},
        {u"day-bytes"_s, u"Najmniejszy rozmiar kopii dnia, np. 300K, 200M."_s, u"rozmiar"_s},
        {u"part-send-every"_s, u"Co n-ty dzień wysyłany w trybie częściowym (domyślnie 0: żaden)."_s, u"n"_s},
        {u"leftovers"_s, u"Zostaw przerwane kopie (numer 9999 i tryb częściowy) do usunięcia przy kluczu."_s},
        {u"keep-open"_s, u"Nie zamykaj nośnika (bez etykiety zamknięcia i klucza)."_s},
        {u"no-label"_s, u"Nie wysyłaj etykiety nośnika."_s},
        {u"no-verify"_s, u"Nie sprawdzaj skrótów zapisanych plików poleceniem 0x0007."_s},
        {u"speed"_s, u"Przełącz łącze na prędkość o tym indeksie (0-5) przed sesją."_s, u"indeks"_s},
        {u"card"_s, u"Folder, w którym drukarka zachowuje własną kopię nośnika."_s, u"folder"_s},
        {u"frame-key"_s, u"Klucz szyfru ramek; domyślnie z ustawień (PELVARO_SETTINGS)."_s, u"klucz"_s},
        {u"timeout"_s, u"Czas oczekiwania na odpowiedź w ms (domyślnie 3000)."_s, u"ms"_s},
        {u"pty"_s,
         u"Zamiast portu utwórz pseudoterminal, zapisz ścieżkę jego drugiego końca (dla archiwizatora) do "
         u"pliku i czekaj, aż archiwizator odpowie."_s,
         u"plik"_s},
        {u"wait"_s, u"Ile sekund czekać na archiwizator z opcją --pty (domyślnie 30)."_s, u"s"_s},
        {u"probe"_s,
         u"Zamiast sesji sprawdź przypadki brzegowe łącza (świeżo uruchomiony archiwizator; nośnik z opcji "
         u"--medium) i wypisz każdą rozbieżność."_s},
        {u"quiet"_s, u"Bez wiersza postępu."_s},
    };
    for (const QCommandLineOption &option : optionList)
        parser.Add(option);
    // A set status ends the program with that code before any option is read.
    if (const std::optional<int> status = parser.Process(QCoreApplication::arguments()))
        return *status;
    const bool ownPty = parser.IsSet(u"pty"_s);
    // Exactly one port path is needed without --pty, and none with it.
    if (parser.Arguments().size() != (ownPty ? 0 : 1))
        return parser.UsageError(u"Podaj jedną ścieżkę portu szeregowego albo opcję --pty."_s);

    TSessionOptions options;
    bool ok = true;
    // An unset option returns the fallback unchecked. A set option that is malformed or below low
    // clears the shared ok but still returns its value, so every option is read and one message
    // covers all of them. The lows differ: days, report, medium and timeout need at least 1, while
    // receipts, part-send-every and speed allow 0. No upper bound is checked here.
    const auto number = [&](const QString &name, int fallback, int low) {
        if (!parser.IsSet(name))
            return fallback;
        bool good = false;
        const int value = parser.Value(name).toInt(&good);
        if (!good || value < low)
            ok = false;
        return value;
    };
    options.Days = number(u"days"_s, options.Days, 1);
    options.FirstReport = number(u"first-report"_s, options.FirstReport, 1);
    options.DiskNumber = number(u"medium"_s, options.DiskNumber, 1);
    options.ReceiptsPerDay = number(u"receipts"_s, options.ReceiptsPerDay, 0);
    options.PartSendEvery = number(u"part-send-every"_s, options.PartSendEvery, 0);
    options.SpeedIndex = number(u"speed"_s, options.SpeedIndex, 0);
    options.AnswerTimeoutMs = number(u"timeout"_s, options.AnswerTimeoutMs, 1);
    // --wait is read only with --pty and is given in seconds: the default 30 becomes 30,000 ms.
    // Without --pty, ConnectTimeoutMs keeps its zero.
    if (ownPty)
        options.ConnectTimeoutMs = number(u"wait"_s, DefaultWaitSeconds, 1) * MillisecondsPerSecond;
    if (!ok)
        return Fail(ExitFailure, u"Nieprawidłowa wartość liczbowa opcji."_s);
    // ok is known to be true here, so reusing it for toULongLong is safe to overwrite.
    if (parser.IsSet(u"seed"_s)) {
        options.Seed = parser.Value(u"seed"_s).toULongLong(&ok);
        if (!ok)
            return Fail(ExitFailure, u"Nieprawidłowe ziarno: %1"_s.arg(parser.Value(u"seed"_s)));
    }
    if (parser.IsSet(u"day-bytes"_s)) {
        options.DayBytes = ByteCount(parser.Value(u"day-bytes"_s), ok);
        if (!ok)
            return Fail(ExitFailure, u"Nieprawidłowy rozmiar: %1"_s.arg(parser.Value(u"day-bytes"_s)));
    }
    // This has to follow the --days parsing. With --days 3, the first report is dated three days
    // before today, replacing the struct default, unless --first-date overrides it.
    options.FirstDate = QDate::currentDate().addDays(-options.Days);
    if (parser.IsSet(u"first-date"_s)) {
        options.FirstDate = QDate::fromString(parser.Value(u"first-date"_s), Qt::ISODate);
        if (!options.FirstDate.isValid())
            return Fail(ExitFailure, u"Nieprawidłowa data: %1"_s.arg(parser.Value(u"first-date"_s)));
    }
    if (parser.IsSet(u"printer"_s))
        options.CashRegister = parser.Value(u"printer"_s);
    if (parser.IsSet(u"nip"_s))
        options.Nip = parser.Value(u"nip"_s);
    options.Fresh = parser.IsSet(u"fresh"_s);
    options.Leftovers = parser.IsSet(u"leftovers"_s);
    options.CloseMedium = !parser.IsSet(u"keep-open"_s);
    options.Label = !parser.IsSet(u"no-label"_s);
    options.Verify = !parser.IsSet(u"no-verify"_s);
    options.CardFolder = parser.Value(u"card"_s);

    // A key given on the command line is taken as Latin-1 with no length check. Otherwise the key
    // comes from the settings, and an empty result stops with the settings' own error text.
    if (parser.IsSet(u"frame-key"_s)) {
        options.FrameKey = parser.Value(u"frame-key"_s).toLatin1();
    } else {
        const TDF_Params params(false);
        options.FrameKey = params.FrameKey();
        if (options.FrameKey.isEmpty())
            return Fail(ExitFailure, params.FrameKeyError());
    }

    const bool quiet = parser.IsSet(u"quiet"_s);
    // On a terminal the progress line rewrites itself; in a log it is a line every tenth of the way.
    const bool terminal = IsTerminal(stderr);
    // The mismatch handler comes first, so a wrong archiver answer exits with 1. Any other
    // std::exception, including errors from opening the port, exits with 2.
    try {
        const std::unique_ptr<IPrinterPort> port = OpenPort(parser);
        // The probe replaces the session entirely. Each finding goes to stdout, and any finding
        // gives exit 1.
        if (parser.IsSet(u"probe"_s)) {
            const QStringList findings = RunProtocolProbe(*port, options);
            for (const QString &finding : findings)
                std::printf("Rozbieżność: %s\n", finding.toUtf8().constData());
            std::printf("Sonda łącza: %lld rozbieżności\n", static_cast<long long>(findings.size()));
            return findings.isEmpty() ? 0 : ExitMismatch;
        }
        const TSessionSummary summary = RunPrinterSession(
            *port, options, [quiet, terminal](int day, int days, qint64 bytes, double seconds) {
                // In a log, a line is printed only when day is a multiple of days/10 (at least 1),
                // plus always on the last day. With 25 days the step is 2, so days 2, 4, …, 24 and
                // 25 are printed. With 5 days the step is 1, so every day is printed. On a
                // terminal every call redraws the line.
                if (quiet || (!terminal && day % qMax(1, days / ProgressSteps) != 0 && day != days))
                    return;
                // On a terminal the line starts with "\r" and ends in spaces, which overwrite the
                // tail of a longer previous line. In a log each report ends with a newline
                // instead.
                std::fprintf(stderr, "%sDzień %d z %d, %.2f MB, %.2f MB/s%s", terminal ? "\r" : "", day, days,
                             bytes / BytesPerMegabyte, seconds > 0 ? bytes / BytesPerMegabyte / seconds : 0.0,
                             terminal ? "   " : "\n");
            });
        // This ends the rewritten progress line so the summary starts on a fresh line.
        if (!quiet && terminal)
            std::fprintf(stderr, "\n");
        std::printf("Dni: %d, bajty: %lld, ramki: %lld, czas: %.3f s (przesyłanie %.3f s), MB/s: %.2f\n",
                    summary.Days, static_cast<long long>(summary.TextBytes), static_cast<long long>(summary.Frames),
                    summary.Seconds, summary.TransferSeconds, summary.MegabytesPerSecond());
        // The latency line is printed only when the session recorded full-size 0x0004 frames, so a
        // run with only short frames leaves it out.
        if (summary.FullFrames.Count > 0) {
            std::printf("Pełne ramki: %lld, ramka z odpowiedzią: min %lld us, mediana %lld us, 99%% %lld us\n",
                        static_cast<long long>(summary.FullFrames.Count),
                        static_cast<long long>(summary.FullFrames.MinUs),
                        static_cast<long long>(summary.FullFrames.MedianUs),
                        static_cast<long long>(summary.FullFrames.P99Us));
        }
        // The medium key is printed in hex only when the session returned one.
        if (!summary.DiskKey.isEmpty())
            std::printf("Klucz nośnika: %s\n", qPrintable(TervioLink::HexText(summary.DiskKey)));
    } catch (const TProtocolMismatch &e) {
        return Fail(ExitMismatch, e.Message());
    } catch (const std::exception &e) {
        return Fail(ExitFailure, ErrorText(e));
    }
    return 0;
}
