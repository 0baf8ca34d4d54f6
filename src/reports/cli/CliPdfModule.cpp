#include "reports/cli/CliPdfModule.h"

#include <exception>

#include <QGuiApplication>

#include "reports/render/PainterCanvas.h"
#include "reports/render/RenderReportPages.h"
#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

QCoreApplication *LumenoCliPdfApplication(int *argc, char **argv)
{
    // Pages need fonts, hence the graphics part of Qt; the program never opens a window. A server
    // has no display, so elsewhere than on Windows the platform is the offscreen one; Windows' own
    // (the one installed beside the program) needs none and reads the system's fonts.
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    return new QGuiApplication(*argc, argv);
}

int LumenoCliPdfWrite(const TCliPdfJob *job, QString *error)
{
    try {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr)
            throw TAppError(u"Zapis do PDF wymaga programu uruchomionego z obsługą grafiki."_s);
        TPdfCanvas canvas(job->File, job->Title);
        RenderReportPages(canvas, job->Lines, job->BlockMode, [job](int position) {
            if (job->Progress != nullptr)
                job->Progress(job->ProgressContext, position);
        });
        canvas.Save();
        return canvas.TotalPages();
    } catch (const std::exception &e) {
        *error = ErrorText(e);
    } catch (...) {
        *error = UnexpectedErrorText();
    }
    return -1;
}
