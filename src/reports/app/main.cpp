#include <QApplication>

#include "reports/app/AppResources.h"
#include "reports/app/LumenoVersion.h"
#include "reports/app/Main_form.h"
#include "reports/app/PrintPreviewFrm.h"
#include "shared/AppError.h"
#include "shared/ui/Msg.h"
#include "shared/ui/ProgramSetup.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SetupProgram(LumenoProgramSetup());
    SetProgramVersionInfo(LumenoVersionInfo());
    InitLumenoResources();
    TabCloseGlyph();   // loaded once, for every tab strip of the run
    QApplication::setWindowIcon(LumenoIcon(QStringLiteral("Lumeno")));
    try {
        TformMain main;
        TfrmPrintPreview preview(&main);
        main.SetPrintPreview(&preview);
        main.showMaximized();
        return app.exec();
    } catch (const std::exception &e) {
        TMsg::ShowError(e);
        return 1;
    }
}
