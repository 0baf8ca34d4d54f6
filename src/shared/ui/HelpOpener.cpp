#include "shared/ui/HelpOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

namespace {

TUrlOpenerOverride::TOpener &Opener()
{
    static TUrlOpenerOverride::TOpener opener;
    return opener;
}

// Installed beside the program, in the share folder of a Unix install, or in the source tree
// when the program runs from its build folder.
QStringList HelpFolders(const QString &program)
{
    const QString appDir = QCoreApplication::applicationDirPath();
    QStringList folders{appDir + u"/help/"_s + program,
                        appDir + u"/../share/pelvaro/help/"_s + program};
#ifdef PELVARO_SOURCE_HELP_DIR
    folders << QStringLiteral(PELVARO_SOURCE_HELP_DIR) + u'/' + program;
#endif
    return folders;
}

} // namespace

void OpenUrlExternally(const QUrl &url)
{
    if (Opener())
        Opener()(url);
    else
        QDesktopServices::openUrl(url);
}

TUrlOpenerOverride::TUrlOpenerOverride(TOpener opener) : fPrevious(std::move(Opener()))
{
    Opener() = std::move(opener);
}

TUrlOpenerOverride::~TUrlOpenerOverride()
{
    Opener() = std::move(fPrevious);
}

QString HelpPagePath(const QString &program, int context)
{
    const QString page = context == HelpContents ? u"index.html"_s
                                                 : u"context-%1.html"_s.arg(context);
    for (const QString &folder : HelpFolders(program)) {
        const QFileInfo info(QDir(folder).filePath(page));
        if (info.isFile())
            return info.absoluteFilePath();
    }
    throw TAppError(u"Nie znaleziono strony pomocy %1 programu %2."_s.arg(page, program));
}

void OpenHelp(const QString &program, int context)
{
    OpenUrlExternally(QUrl::fromLocalFile(HelpPagePath(program, context)));
}
