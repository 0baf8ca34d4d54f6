#include "archiver/app/Status_form.h"

#include <algorithm>

#include <QCloseEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "archiver/app/DialogSupport.h"
#include "archiver/app/SarvikVersion.h"
#include "shared/ui/Msg.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int PictureSize = 32;
constexpr int TextWidth = 300;

} // namespace

TfrmStatus::TfrmStatus(QMenu *menu, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      fMenu(menu)
{
    setObjectName(u"frmStatus"_s);
    setWindowTitle(SarvikVersionInfo().ProductName);

    imgStatus = new QLabel(this);
    imgStatus->setObjectName(u"imgStatus"_s);
    imgStatus->setFixedSize(PictureSize, PictureSize);
    lbStatus = new QLabel(this);
    lbStatus->setObjectName(u"lbStatus"_s);
    QFont bold = lbStatus->font();
    bold.setBold(true);
    lbStatus->setFont(bold);
    lbDetails = new QLabel(this);
    lbDetails->setObjectName(u"lbDetails"_s);
    lbDetails->setWordWrap(true);
    // Wide enough for the whole caption in the title bar: it names the program.
    const int captionWidth = CaptionWidth(*this) - PictureSize;
    lbDetails->setFixedWidth(std::max(TextWidth, captionWidth));
    btnMenu = new QPushButton(u"&Menu"_s, this);
    btnMenu->setObjectName(u"btnMenu"_s);
    btnMenu->setMenu(fMenu);

    auto *grid = new QGridLayout(this);
    grid->addWidget(imgStatus, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(lbStatus, 0, 1);
    grid->addWidget(lbDetails, 1, 1);
    grid->addWidget(btnMenu, 2, 1, Qt::AlignRight);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // The right mouse button opens the menu, as on the tray icon.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { fMenu->popup(mapToGlobal(at)); });
}

void TfrmStatus::ShowState(const QIcon &picture, const QString &text, const QString &details)
{
    // The link reports every frame; the window changes only with what it shows.
    if (lbStatus->text() == text && lbDetails->text() == details)
        return;
    imgStatus->setPixmap(picture.pixmap(PictureSize, PictureSize));
    lbStatus->setText(text);
    lbDetails->setText(details);
}

void TfrmStatus::Present()
{
    showNormal();
    raise();
    activateWindow();
}

void TfrmStatus::CloseForGood()
{
    fEnding = true;
    close();
}

void TfrmStatus::closeEvent(QCloseEvent *event)
{
    if (fEnding) {
        event->accept();
        return;
    }
    // Minimising stays in the title bar's menu; a minimised window may have nowhere to go back from.
    event->ignore();
    if (TMsg::Confirm(u"Zakończyć archiwizację?"_s, this, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        Q_EMIT QuitRequested();
}
