/*
 * Dispatches one command line of the program. The first argument picks a command from a fixed
 * table, or asks for the program's help or version. The remaining arguments go to that command's
 * Run, together with a TCliContext that buffers stdout. Every exception a command throws is turned
 * here into one line on stderr and an exit status: usage errors give ExitUsage and any other gives
 * ExitError, after the report already buffered is flushed.
 */
#include "reports/cli/LumenoCli.h"

#include <array>

#include "reports/cli/CliCommands.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Command names are padded to this width so the summaries in the help start in one column; a
// longer name is not cut, and its summary simply follows it.
constexpr int SummaryColumn = 12;

constexpr std::array<TCliCommand, 9> Commands{{
    {u"media", u"drukarki i nośniki folderu raportów", RunMediaCommand},
    {u"info", u"informacja o nośnikach (etykiety)", RunInfoCommand},
    {u"periodic", u"raport okresowy nośnika", RunPeriodicCommand},
    {u"total", u"łączny raport okresowy po wszystkich nośnikach", RunTotalCommand},
    {u"browse", u"przeglądanie sprzedaży (kopie paragonów)", RunBrowseCommand},
    {u"search", u"wyszukiwanie sprzedaży", RunSearchCommand},
    {u"verify", u"sprawdzenie plików skrótów i klucza nośnika", RunVerifyCommand},
    {u"export", u"raporty dobowe dla księgowości (CSV, JSON)", RunExportCommand},
    {u"summary", u"zestawienie okresu wszystkich drukarek", RunSummaryCommand},
}};

QString ProgramHelp()
{
    QString text = u"Użycie: %1 <polecenie> [opcje]\n\n"
                   u"Raporty programu Lumeno w terminalu: wiersze raportu na standardowym wyjściu (UTF-8) albo "
                   u"strony A4 w pliku PDF (--pdf PLIK). Folder raportów i ostatnie wybory pochodzą z ustawień "
                   u"programu Lumeno, chyba że podano --reports-dir.\n\nPolecenia:\n"_s.arg(
                       QString::fromUtf16(CliProgramName));
    for (const TCliCommand &c : Commands)
        text += u"  "_s + c.Name.toString().leftJustified(SummaryColumn) + c.Summary.toString() + u'\n';
    text += u"\nOpcje:\n"_s
            u"  -h, --help    Pokazuje ten opis.\n"_s
            u"  --version     Pokazuje wersję programu.\n"_s;
    text += u"\nOpis opcji polecenia: %1 <polecenie> --help\n"_s.arg(QString::fromUtf16(CliProgramName));
    return text;
}

// Writes "lumeno-cli: message" in UTF-8; simplified() turns line breaks and runs of blanks into
// single spaces and trims both ends.
void WriteError(QIODevice &err, const QString &message)
{
    // One line, whatever the message holds.
    QString line = message.simplified();
    err.write((QString::fromUtf16(CliProgramName) + u": "_s + line + u'\n').toUtf8());
}

} // namespace

// Looks at every argument, not only the command's options, for --pdf or -pdf, bare or with
// "=value". main calls it before any command is parsed, to decide whether the PDF module and the
// graphics part of Qt are loaded.
bool WantsPdf(const QStringList &args)
{
    return std::any_of(args.cbegin(), args.cend(), [](const QString &a) {
        return a == u"--pdf"_s || a.startsWith(u"--pdf="_s) || a == u"-pdf"_s || a.startsWith(u"-pdf="_s);
    });
}

int RunLumenoCli(const QStringList &args, QIODevice &out, QIODevice &err, const TCliEnvironment &env)
{
    TCliContext context(out, err, env);
    if (args.isEmpty() || args.first() == u"--help"_s || args.first() == u"-h"_s || args.first() == u"help"_s) {
        // With no argument at all the help goes to stderr with ExitUsage, as a mistake. When
        // --help, -h or help asks for it, the help goes to stdout with ExitOk.
        if (args.isEmpty()) {
            err.write(ProgramHelp().toUtf8());
            return ExitUsage;
        }
        context.WriteText(ProgramHelp());
        context.Flush();
        return ExitOk;
    }
    if (args.first() == u"--version"_s) {
        context.WriteText(ProgramVersionText(QString::fromUtf16(CliProgramName)) + u'\n');
        context.Flush();
        return ExitOk;
    }
    const auto command = std::find_if(Commands.cbegin(), Commands.cend(),
                                      [&](const TCliCommand &c) { return c.Name == args.first(); });
    // An unknown first word that starts with a dash is reported as an option and anything else as
    // a command; both end with ExitUsage before any command runs.
    if (command == Commands.cend() && args.first().startsWith(u'-')) {
        WriteError(err, u"Nieznana opcja: %1 (opis: %2 --help)"_s.arg(args.first(), QString::fromUtf16(CliProgramName)));
        return ExitUsage;
    }
    if (command == Commands.cend()) {
        WriteError(err, u"Nieznane polecenie „%1”; lista poleceń: %2 --help"_s.arg(
                            args.first(), QString::fromUtf16(CliProgramName)));
        return ExitUsage;
    }
    try {
        const int status = command->Run(context, args.mid(1));
        // Flushing inside the try means a write that fails at the very end still becomes ExitError
        // instead of the command's own status.
        context.Flush();
        return status;
    } catch (const TCliUsageError &e) {
        WriteError(err, e.Message() + u" (opis: %1 %2 --help)"_s.arg(QString::fromUtf16(CliProgramName),
                                                                        command->Name.toString()));
        return ExitUsage;
    } catch (const std::exception &e) {
        // A failed flush is swallowed here so that the error line below is still written.
        try {
            // What was written before the error stays, as a screen keeps what it showed.
            context.Flush();
        } catch (const std::exception &) {
        }
        WriteError(err, ErrorText(e));
        return ExitError;
    } catch (...) {
        WriteError(err, UnexpectedErrorText());
        return ExitError;
    }
}
