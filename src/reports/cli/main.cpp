#include <cstdio>
#include <algorithm>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "reports/cli/CliPdfModule.h"
#include "reports/cli/LumenoCli.h"
#include "shared/TerminalIO.h"

using namespace Qt::Literals::StringLiterals;

namespace {

struct TPdfModule
{
    TPdfApplicationMaker MakeApplication = nullptr;
    TPdfWriter Write = nullptr;
};

// Stderr carries progress and one error line; Qt's own notes (font and runtime-folder warnings of
// the offscreen platform) would only clutter it.
void QuietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
}

// The folder of the running program, asked of the system: there is no application object yet.
QString ProgramFolder()
{
#ifdef Q_OS_WIN
    std::vector<wchar_t> path(32768);
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    const QString program = length == 0 || length >= path.size()
        ? QString() : QString::fromWCharArray(path.data(), static_cast<qsizetype>(length));
#else
    const QString program = QFile::symLinkTarget(u"/proc/self/exe"_s);
#endif
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}

// The PDF module from the program's own folder (a build tree, Windows) or else from the private
// folder of the installation; never from the current folder or a path the environment names.
TPdfModule LoadPdfModule()
{
    const QString name = QStringLiteral(PELVARO_PDF_MODULE_NAME);
    const QString folder = ProgramFolder();
    if (folder.isEmpty())
        throw TAppError(u"Nie można ustalić folderu programu, w którym szukać modułu zapisu PDF %1."_s.arg(name));
    const QStringList places{QDir(folder).filePath(name),
                             QDir::cleanPath(folder + u'/' + QStringLiteral(PELVARO_PDF_MODULE_DIR) + u'/' + name)};
    const auto found = std::find_if(places.cbegin(), places.cend(), [](const QString &p) { return QFileInfo(p).isFile(); });
    if (found == places.cend()) {
        throw TAppError(u"Brak modułu zapisu PDF %1 (szukano w %2 i %3). Zainstaluj Pelvaro ponownie "
                        u"albo wypisz raport bez opcji --pdf."_s
                            .arg(name, QDir::toNativeSeparators(QFileInfo(places.at(0)).absolutePath()),
                                 QDir::toNativeSeparators(QFileInfo(places.at(1)).absolutePath())));
    }
    const QString path = QDir::toNativeSeparators(*found);
    QLibrary library(*found);
    if (!library.load())
        throw TAppError(u"Nie można wczytać modułu zapisu PDF %1 (%2). Zainstaluj Pelvaro ponownie."_s.arg(
            path, library.errorString()));
    TPdfModule module;
    module.MakeApplication = reinterpret_cast<TPdfApplicationMaker>(library.resolve(PdfApplicationSymbol));
    module.Write = reinterpret_cast<TPdfWriter>(library.resolve(PdfWriterSymbol));
    if (module.MakeApplication == nullptr || module.Write == nullptr)
        throw TAppError(u"Moduł zapisu PDF %1 nie pasuje do tego programu. Zainstaluj Pelvaro ponownie."_s.arg(path));
    return module;   // the module stays loaded until the program ends
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(QuietMessages);
    PrepareConsole();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Only PDF pages need the graphics part of Qt, and with it the module that writes them.
    std::unique_ptr<QCoreApplication> app;
    if (WantsPdf(args)) {
        TPdfModule module;
        try {
            module = LoadPdfModule();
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
