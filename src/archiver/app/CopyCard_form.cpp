/*
 * Copies the contents of a removable card into the archive folder in a modal dialog. Refreshing
 * lists the drives larger than MinCardBytes and stores each one's capacity text. Choosing a drive
 * shows its capacity and its single printer folder, or says that there is no data or that there is
 * more than one printer. Kopiuj copies only the folder shown in Label3 and reports the outcome in
 * a message box.
 */
#include "archiver/app/CopyCard_form.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "archiver/app/DialogSupport.h"
#include "archiver/app/SarvikVersion.h"
#include "archiver/app/TrayIcons.h"
#include "archiver/copy/CardCopy.h"
#include "shared/TDF_Params_class.h"
#include "shared/ui/HelpOpener.h"
#include "shared/ui/Msg.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int DriveListWidth = 220;
constexpr int StatusMinWidth = 380;

// Restores the cursor on every path out of a long step.
class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

} // namespace

// The drive lister and the free-space function are passed in; the list is filled as soon as the
// controls exist.
TfrmCardToArch::TfrmCardToArch(QWidget *AOwner, TDF_Params &aParams, TDriveLister drives, TFreeSpaceFn freeSpace)
    : QDialog(AOwner), fParams(aParams), fDrives(std::move(drives)), fFreeSpace(std::move(freeSpace))
{
    setObjectName(u"frmCardToArch"_s);
    setWindowTitle(u"Kopiowanie zawartości nośnika do folderu archiwizacji"_s);
    BuildControls();
    SetupFixedDialog(*this, HelpContextCardCopy);
    btnRefreshClick();
}

void TfrmCardToArch::BuildControls()
{
    imlButtons = DrawButtonIcons();

    Label1 = new QLabel(u"Nośnik:"_s, this);
    Label1->setObjectName(u"Label1"_s);
    cbxDrive = new QComboBox(this);
    cbxDrive->setObjectName(u"cbxDrive"_s);
    cbxDrive->setEditable(false);
    cbxDrive->setMinimumWidth(DriveListWidth);
    Label1->setBuddy(cbxDrive);
    btnRefresh = new QPushButton(imlButtons[PictureRefresh], u"Odśwież"_s, this);
    btnRefresh->setObjectName(u"btnRefresh"_s);
    btnCopy = new QPushButton(imlButtons[PictureCopy], u"Kopiuj"_s, this);
    btnCopy->setObjectName(u"btnCopy"_s);
    btnHelp = new QPushButton(imlButtons[PictureHelp], u"Pomoc"_s, this);
    btnHelp->setObjectName(u"btnHelp"_s);
    // With auto-default off, Enter does not click whichever of these buttons has focus.
    for (QPushButton *button : {btnRefresh, btnCopy, btnHelp})
        button->setAutoDefault(false);
    Label2 = new QLabel(this);
    Label2->setObjectName(u"Label2"_s);
    // The labels span the dialog: wide enough, the title bar shows the whole caption.
    const int margins = 2 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    // The dialog's width follows from Label2: it is at least StatusMinWidth, or the caption's
    // width minus both side margins when that is wider.
    Label2->setMinimumWidth(std::max(StatusMinWidth, CaptionWidth(*this) - margins));
    Label3 = new QLabel(this);
    Label3->setObjectName(u"Label3"_s);
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    // The labels change with the chosen card; keep the dialog's height steady meanwhile.
    Label2->setMinimumHeight(Label2->fontMetrics().height());
    Label3->setMinimumHeight(Label3->fontMetrics().height());

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(cbxDrive, 0, 1);
    grid->addWidget(btnRefresh, 0, 2);
    grid->addWidget(Label2, 1, 0, 1, 3);
    grid->addWidget(Label3, 2, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnHelp);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    connect(cbxDrive, &QComboBox::currentIndexChanged, this, [this] { cbxDriveChange(); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnRefreshClick(); }, this); });
    connect(btnCopy, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnCopyClick(); }, this); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnHelpClick(); }, this); });
}

void TfrmCardToArch::btnRefreshClick()
{
    // Signals are blocked while the list is refilled, so cbxDriveChange runs once at the end and
    // not for each clear or insert.
    const QSignalBlocker quiet(cbxDrive);
    cbxDrive->clear();
    fCardSize.clear();
    for (const TRemovableDrive &drive : fDrives()) {
        // Drives no larger than MinCardBytes are left out of the list.
        if (drive.TotalBytes <= MinCardBytes)
            continue;
        cbxDrive->addItem(drive.Root);
        // Capacity texts are keyed by drive root, which is the combo box's text for that drive.
        fCardSize.insert(drive.Root, CardCapacityText(drive.TotalBytes, drive.FreeBytes));
    }
    if (cbxDrive->count() > 0) {
        cbxDrive->setCurrentIndex(0);
        cbxDriveChange();
    } else {
        Label2->setText(u"Brak nośnika."_s);
        Label3->clear();
    }
}

void TfrmCardToArch::cbxDriveChange()
{
    if (cbxDrive->currentIndex() < 0) {
        Label2->setText(u"Brak nośnika."_s);
        Label3->clear();
        return;
    }
    const QString root = cbxDrive->currentText();
    const QStringList folders = CardMediumFolders(root);
    // Only a card with exactly one folder fills Label3, and Kopiuj depends on that.
    if (folders.size() == 1) {
        Label2->setText(fCardSize.value(root));
        Label3->setText(folders.constFirst());
    } else if (folders.isEmpty()) {
        Label2->setText(u"Brak danych do kopiowania."_s);
        Label3->clear();
    } else {
        Label2->setText(u"Błąd. Nośnik zawiera danych z więcej niż jedną drukarkę fiskalną."_s);
        Label3->clear();
    }
}

void TfrmCardToArch::btnCopyClick()
{
    // An empty Label3 means no single printer folder was found on the card.
    if (Label3->text().isEmpty()) {
        TMsg::Warning(u"Brak danych do kopiowania."_s, this);
        return;
    }
    TCopyOutcome outcome;
    {
        // The wait cursor lasts only for the copy, so it is restored before any message box
        // appears.
        const TWaitCursor wait;
        outcome = CopyCardMedium(cbxDrive->currentText(), Label3->text(), fParams.ArchiveDirectory(), fFreeSpace);
    }
    if (outcome.Ok) {
        TMsg::Info(u"Kopiowania zawartości nośnika zakończyło się powodzeniem."_s, this);
        return;
    }
    QString text = u"Nie udana próba skopoiowania zawartość nośnika do folderu archiwizacji."_s;
    // When the copy gives a reason, it follows the general message after a blank line.
    if (!outcome.Reason.isEmpty())
        text += u"\n\n"_s + outcome.Reason;
    TMsg::Error(text, this);
}

void TfrmCardToArch::btnHelpClick()
{
    OpenHelp(QString::fromUtf16(SarvikHelp), HelpContextCardCopy);
}
