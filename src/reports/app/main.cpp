#include <QApplication>

#include "AppError.h"
#include "AppResources.h"
#include "LumenoVersion.h"
#include "Main_form.h"
#include "Msg.h"
#include "PrintPreviewFrm.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumeno"));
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
