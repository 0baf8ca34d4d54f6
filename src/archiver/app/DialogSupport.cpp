#include "archiver/app/DialogSupport.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QShortcut>

#include "archiver/app/SarvikVersion.h"
#include "shared/ui/HelpOpener.h"
#include "shared/ui/Msg.h"

void SetupFixedDialog(QDialog &dialog, int helpContext)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint);
    if (dialog.layout())
        dialog.layout()->setSizeConstraint(QLayout::SetFixedSize);
    dialog.adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = dialog.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog.move(frame.topLeft());
    }
    auto *help = new QShortcut(QKeySequence::HelpContents, &dialog);
    QObject::connect(help, &QShortcut::activated, &dialog, [&dialog, helpContext] {
        RunGuarded([helpContext] { OpenHelp(QString::fromUtf16(SarvikHelp), helpContext); }, &dialog);
    });
}
