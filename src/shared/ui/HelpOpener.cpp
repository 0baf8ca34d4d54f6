/*
 * Finds a program's help page on disk and opens it, first through the desktop's URL handler and,
 * when that declines, in a non-modal QTextBrowser window of its own. The handler sits in a
 * function-local slot that TUrlOpenerOverride swaps for its lifetime and restores on destruction,
 * so overrides nest. HelpPagePath tries the candidate folders in order and throws when none holds
 * the page. OpenHelp calls it first, so a missing page raises before any window opens.
 */
#include "shared/ui/HelpOpener.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

namespace {

std::function<bool(const QUrl &)> &Opener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

constexpr QSize ViewerSize{760, 560};

// Installed beside the program, in the share folder of a Unix install, or in the source tree
// when the program runs from its build folder.
QStringList HelpFolders(const QString &program)
{
    const QString appDir = QCoreApplication::applicationDirPath();
    // The first folder that holds the page wins, so this order is the order of preference.
    QStringList folders{appDir + u"/help/"_s + program,
                        appDir + u"/../share/pelvaro/help/"_s + program};
#ifdef PELVARO_SOURCE_HELP_DIR
    folders << QStringLiteral(PELVARO_SOURCE_HELP_DIR) + u'/' + program;
#endif
    return folders;
}

} // namespace

bool OpenUrlExternally(const QUrl &url)
{
    // With no override set, the answer is Qt's own openUrl result.
    return Opener() ? Opener()(url) : QDesktopServices::openUrl(url);
}

TUrlOpenerOverride::TUrlOpenerOverride(TOpener opener, bool handled) : fPrevious(std::move(Opener()))
{
    // The wrapper discards whatever the replacement does and always answers handled, so a test
    // passes false to force OpenHelp onto the built-in viewer.
    Opener() = [opener = std::move(opener), handled](const QUrl &url) {
        opener(url);
        return handled;
    };
}

TUrlOpenerOverride::~TUrlOpenerOverride()
{
    Opener() = std::move(fPrevious);
}

QString HelpPagePath(const QString &program, int context)
{
    // Context 0 maps to index.html; any other number, such as 12, maps to context-12.html.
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
    const QString page = HelpPagePath(program, context);
    if (!OpenUrlExternally(QUrl::fromLocalFile(page)))
        ShowHelpViewer(page, QApplication::activeWindow());
}

QWidget *ShowHelpViewer(const QString &page, QWidget *parent)
{
    auto *viewer = new QDialog(parent, Qt::Window);
    viewer->setObjectName(u"frmHelpViewer"_s);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(viewer);
    auto *text = new QTextBrowser(viewer);
    text->setObjectName(u"HelpText"_s);
    // Links between the pages stay here; addresses on the web go to whatever handles them.
    text->setOpenExternalLinks(true);
    text->setSource(QUrl::fromLocalFile(page));
    layout->addWidget(text, 1);
    auto *buttons = new QDialogButtonBox(viewer);
    QPushButton *close = buttons->addButton(u"Zamknij"_s, QDialogButtonBox::RejectRole);
    close->setObjectName(u"btnClose"_s);
    QObject::connect(buttons, &QDialogButtonBox::rejected, viewer, &QDialog::close);
    layout->addWidget(buttons);
    // The title is read again on every sourceChanged, so following a link between pages retitles
    // the window, and a page without a title shows "Pomoc".
    const auto title = [viewer, text] {
        viewer->setWindowTitle(text->documentTitle().isEmpty() ? u"Pomoc"_s : text->documentTitle());
    };
    QObject::connect(text, &QTextBrowser::sourceChanged, viewer, title);
    title();
    viewer->resize(ViewerSize);
    viewer->show();
    return viewer;
}
