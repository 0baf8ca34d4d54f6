/*
 * Checks one reports medium and reports what is wrong with it. It reads the frame key from the
 * settings, picks the medium from the options, loads the medium's labels, and runs VerifyMedium
 * with a progress bar on stderr. The report then goes to stdout or to a PDF. The exit status tells
 * an intact medium (ExitOk) from one that is not (ExitNotIntact), and errors leave as exceptions
 * for the caller to turn into ExitError.
 */
#include "reports/cli/CliArchive.h"
#include "reports/cli/CliCommands.h"
#include "reports/cli/CliSupport.h"
#include "reports/engine/MediumVerify.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

int RunVerifyCommand(TCliContext &context, const QStringList &args)
{
    TCliParser parser(u"verify"_s,
                      u"Sprawdza nośnik: każdy plik skrótu z jego kopią i plik klucza z kluczem nośnika wyliczonym "
                      u"z zapisanego zakresu raportów, kluczem szyfrowania ramek z ustawień. Wypisuje każdą kopię "
                      u"brakującą, zmienioną lub bez pliku skrótu. Nośnik jest nienaruszony, gdy są na nim wszystkie "
                      u"raporty zakresu z jego etykiety, jego etykieta i pliki skrótów, a zamknięty ma plik klucza. "
                      u"Kod wyjścia 0 tylko dla nośnika nienaruszonego, 3 dla naruszonego (także bez żadnej kopii), "
                      u"1 przy błędzie (także gdy folderu nośnika nie można odczytać)."_s);
    AddMediumOptions(parser);
    AddOutputOptions(parser);
    if (!ParseCommandLine(context, parser, args))
        return ExitOk;
    TDF_Params &params = context.Params();
    const QByteArray frameKey = params.FrameKey();
    // Without a frame key nothing can be checked, so the run stops with the settings' own
    // explanation before any medium is read.
    if (frameKey.isEmpty())
        throw TAppError(params.FrameKeyError());
    // The cash register and disk number saved in the settings are the defaults when the options
    // name no medium.
    const TCliMedium medium =
        SelectMedium(context.ReportsDirectory(parser), parser, {params.ReportCashReg(), params.ReportDiskNo()});
    TDiskLabelList labels;
    try {
        LoadMediumLabels(medium, labels);
    } catch (const std::exception &e) {
        // A damaged label is one of the things the check is there to find; go on without it.
        context.Err().write((u"Uwaga: "_s + ErrorText(e) + u'\n').toUtf8());
    }

    TCliProgress progress(context.Err(), context.ShowProgress(), u"Kopie"_s);
    const TMediumVerifyResult result =
        VerifyMedium(medium.Folder, medium.Device, medium.Number, labels, frameKey, progress.Fn());
    progress.Finish();
    context.Emit(parser, MediumVerifyReport(result, medium.Folder, medium.Device, medium.MediumText), false,
                 u"Sprawdzenie nośnika %1 [%2]"_s.arg(medium.Device, medium.MediumText));
    // A medium with problems is not an error: the report is still written in full and only the
    // status differs.
    return result.Intact() ? ExitOk : ExitNotIntact;
}
