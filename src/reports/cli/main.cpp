#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QFile>

#include "reports/cli/CliPdfLoader.h"
#include "reports/cli/LumenoCli.h"
#include "shared/TerminalIO.h"
#include "shared/WorkPool.h"

namespace {

// Stderr carries progress and one error line; Qt's own notes (font and runtime-folder warnings of
// the offscreen platform) would only clutter it.
void QuietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(QuietMessages);
    PrepareReportHeaps();
    PrepareConsole();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Only PDF pages need the graphics part of Qt, and with it the module that writes them.
    std::unique_ptr<QCoreApplication> app;
    if (WantsPdf(args)) {
        TPdfModule module;
        try {
            module = LoadPdfModule(ProgramFolder(), QStringLiteral(PELVARO_PDF_MODULE_DIR),
                                   QStringLiteral(PELVARO_PDF_MODULE_NAME));
        } catch (const TAppError &e) {
            std::fprintf(stderr, "%s: %s\n", QString::fromUtf16(CliProgramName).toUtf8().constData(),
                         e.Message().toUtf8().constData());
            return ExitError;
        }
        app.reset(module.MakeApplication(&argc, argv));
        SetPdfWriter(module.Write);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("lumeno-cli"));

    QFile out, err;
    if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return ExitError;
    TCliEnvironment env;
    env.ShowProgress = IsTerminal(stderr);
    env.OutIsTerminal = IsTerminal(stdout);
    return RunLumenoCli(args, out, err, env);
}
