/*
 * Small helpers shared by the archiver's dialogs: the width a caption needs, where a folder
 * browser opens, and a fixed-size dialog centred on the screen with an F1 help key.
 */
#include "archiver/app/DialogSupport.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QShortcut>

#include "archiver/app/SarvikVersion.h"
#include "shared/ui/HelpOpener.h"
#include "shared/ui/Msg.h"

namespace {

// Room a title bar takes beside the caption for its icon and buttons.
constexpr int TitleBarButtons = 120;

} // namespace

int CaptionWidth(const QWidget &window)
{
    // Title bars mostly set the caption in bold.
    QFont font = window.font();
    font.setBold(true);
    // For a caption 200 pixels wide in bold, this gives 320.
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + TitleBarButtons;
}

QString ExistingStartFolder(const QStringList &candidates)
{
    for (const QString &folder : candidates) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

void SetupFixedDialog(QDialog &dialog, int helpContext)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint);
    if (dialog.layout())
        dialog.layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The dialog is sized before it is centred, so the frame geometry used below is already the
    // final one.
    dialog.adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = dialog.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog.move(frame.topLeft());
    }
    // The shortcut is a child of the dialog, so the dialog reference captured in its lambda lives
    // as long as the shortcut does.
    auto *help = new QShortcut(QKeySequence::HelpContents, &dialog);
    QObject::connect(help, &QShortcut::activated, &dialog, [&dialog, helpContext] {
        RunGuarded([helpContext] { OpenHelp(QString::fromUtf16(SarvikHelp), helpContext); }, &dialog);
    });
}
