/*
 * Starts the program: the command line is handled before any GUI exists, then the report heaps,
 * program setup, version and resources are prepared, and the main window runs with its print
 * preview until the event loop ends. A std::exception that escapes the window's construction or
 * the event loop is shown as an error, and the exit status is then 1.
 */
#include <QApplication>

#include "reports/app/AppResources.h"
#include "reports/app/LumenoVersion.h"
#include "reports/app/Main_form.h"
#include "reports/app/PrintPreviewFrm.h"
#include "shared/AppError.h"
#include "shared/CommandLine.h"
#include "shared/ui/Msg.h"
#include "shared/ui/ProgramSetup.h"
#include "shared/WorkPool.h"

using namespace Qt::Literals::StringLiterals;

int main(int argc, char **argv)
{
    // Read before the application opens the display, so that --help answers in any terminal.
    TProgramCommandLine line(
        u"Lumeno"_s,
        u"Raporty z kopii elektronicznej drukarki fiskalnej Tervio 38KX: raport okresowy, łączny raport "
        u"okresowy, przeglądanie i wyszukiwanie sprzedaży, informacja o nośnikach, podgląd i wydruk na "
        u"stronach A4, eksport dla księgowości. Czyta folder raportów z ustawień (opis: man Lumeno)."_s);
    line.AcceptQtGuiOptions();
    // A returned status means the command line has been answered (help, version or an error) and
    // the program ends with that status without opening a window.
    if (const std::optional<int> status = line.Process(ArgumentsOf(argc, argv)))
        return *status;
    // Called before QApplication is constructed, in keeping with the order the command line set.
    PrepareReportHeaps();
    QApplication app(argc, argv);
    SetupProgram(LumenoProgramSetup());
    SetProgramVersionInfo(LumenoVersionInfo());
    InitLumenoResources();
    TabCloseGlyph();   // loaded once, for every tab strip of the run
    QApplication::setWindowIcon(LumenoIcon(QStringLiteral("Lumeno")));
    try {
        TformMain main;
        // Declared after main, so it is destroyed first, while its parent window still exists.
        TfrmPrintPreview preview(&main);
        main.SetPrintPreview(&preview);
        main.showMaximized();
        return app.exec();
    } catch (const std::exception &e) {
        TMsg::ShowError(e);
        return 1;
    }
}
