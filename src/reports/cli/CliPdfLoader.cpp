/*
 * Loads the PDF module at run time from one of two folders derived from the program folder and
 * resolves its two entry points. Every failure is turned into a TAppError that names the file or
 * folders involved.
 */
#include "reports/cli/CliPdfLoader.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

TPdfModule LoadPdfModule(const QString &programFolder, const QString &privateFolder, const QString &moduleName)
{
    // An empty program folder is refused outright, since the paths built from it would otherwise
    // be resolved against the current folder.
    if (programFolder.isEmpty())
        throw TAppError(u"Nie można ustalić folderu programu, w którym jest moduł zapisu PDF %1. "
                        u"Wypisz raport bez opcji --pdf."_s.arg(moduleName));
    // Search order: the program folder first, then privateFolder beneath it, both with cleaned
    // paths.
    const QStringList folders{QDir::cleanPath(programFolder),
                              QDir::cleanPath(programFolder + u'/' + privateFolder)};
    // The first folder whose moduleName is a regular file wins; a directory of that name does not
    // count.
    const auto found = std::find_if(folders.cbegin(), folders.cend(), [&](const QString &folder) {
        return QFileInfo(QDir(folder).filePath(moduleName)).isFile();
    });
    if (found == folders.cend()) {
        throw TAppError(u"Brak modułu zapisu PDF %1 (szukano w %2 i %3). Zainstaluj Pelvaro ponownie "
                        u"albo wypisz raport bez opcji --pdf."_s.arg(
                            moduleName, QDir::toNativeSeparators(folders.at(0)), QDir::toNativeSeparators(folders.at(1))));
    }
    const QString file = QDir(*found).filePath(moduleName);
    QLibrary library(file);
    if (!library.load()) {
        throw TAppError(u"Nie można wczytać modułu zapisu PDF %1 (%2). Zainstaluj Pelvaro ponownie."_s.arg(
            QDir::toNativeSeparators(file), library.errorString()));
    }
    TPdfModule module;
    module.MakeApplication = reinterpret_cast<TPdfApplicationMaker>(library.resolve(PdfApplicationSymbol));
    module.Write = reinterpret_cast<TPdfWriter>(library.resolve(PdfWriterSymbol));
    // Both entry points must resolve; a module that lacks either one is rejected even though it
    // loaded.
    if (module.MakeApplication == nullptr || module.Write == nullptr) {
        throw TAppError(u"Moduł zapisu PDF %1 nie pasuje do tego programu. Zainstaluj Pelvaro ponownie."_s.arg(
            QDir::toNativeSeparators(file)));
    }
    return module;   // QLibrary leaves the module loaded when it goes
}
