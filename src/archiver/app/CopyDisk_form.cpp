/*
 * Lets the user pick a printer and one of its stored media from the reports folder, then copies
 * that medium's folder to a chosen drive or folder. The constructor lists printers from the stored
 * medium folders and fills the media list for the first one, and choosing another printer refills
 * it. Ok cleans the source folder's leftovers, prepares the target, asks before replacing an
 * earlier copy, then removes it and copies. Each long step runs behind its own progress window,
 * which can stop it. A message box reports each failure, and the reason is added when one is
 * given.
 */
#include "archiver/app/CopyDisk_form.h"

#include <memory>

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "archiver/app/DialogSupport.h"
#include "archiver/app/SarvikVersion.h"
#include "archiver/copy/MediumCopy.h"
#include "shared/ProjectUtils.h"
#include "shared/TDF_Params_class.h"
#include "shared/ui/FolderPicker.h"
#include "shared/ui/Msg.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int TargetEditWidth = 260;
constexpr int ProgressSteps = 1000;
constexpr auto CopyFailedText = u"Zawartość dysku nie została skopiowana.";

// The folder chosen last in this run: the next browser starts there.
QString &LastChosenFolder()
{
    // One folder shared by every copy dialog for the life of the process. It is empty until the
    // user picks one, and ExistingStartFolder skips it while it is empty.
    static QString folder;
    return folder;
}

} // namespace

TfrmCopyDisk::TfrmCopyDisk(QWidget *AOwner, TDF_Params &aParams, TFreeSpaceFn freeSpace)
    : QDialog(AOwner), FParams(aParams), fFreeSpace(std::move(freeSpace))
{
    setObjectName(u"frmCopyDisk"_s);
    setWindowTitle(u"Kopiuj dysk"_s);
    BuildControls();

    // FFiscalDev holds the stored medium folders. The printer list is built from it here, and
    // FillMedia later reads the chosen printer's media from it.
    FFiscalDev = StoredMediumFolders(FParams.ReportsDirectory());
    cbxFiscalDevice->addItems(PrintersOfMedia(FFiscalDev));
    // With no stored media both lists stay empty, and Ok then closes the dialog without copying.
    if (cbxFiscalDevice->count() > 0) {
        cbxFiscalDevice->setCurrentIndex(0);
        FillMedia();
    }
    // With no printers this stays -1, the index of the empty combo. The change signal is connected
    // only after the first fill.
    fIxDev = cbxFiscalDevice->currentIndex();
    connect(cbxFiscalDevice, &QComboBox::currentIndexChanged, this, [this] { cbxFiscalDeviceChange(); });
    SetupFixedDialog(*this, HelpContextCopyDisk);
}

void TfrmCopyDisk::BuildControls()
{
    Label2 = new QLabel(u"Numer unikatowy drukarki:"_s, this);
    Label2->setObjectName(u"Label2"_s);
    cbxFiscalDevice = new QComboBox(this);
    cbxFiscalDevice->setObjectName(u"cbxFiscalDevice"_s);
    cbxFiscalDevice->setEditable(false);
    Label2->setBuddy(cbxFiscalDevice);
    Label3 = new QLabel(u"Numer nośnika danych:"_s, this);
    Label3->setObjectName(u"Label3"_s);
    cbxDisc = new QComboBox(this);
    cbxDisc->setObjectName(u"cbxDisc"_s);
    cbxDisc->setEditable(false);
    Label3->setBuddy(cbxDisc);
    Label1 = new QLabel(u"Do:"_s, this);
    Label1->setObjectName(u"Label1"_s);
    edDo = new QLineEdit(this);
    edDo->setObjectName(u"edDo"_s);
    edDo->setToolTip(u"Wybierz napęd lub inny folder"_s);
    edDo->setPlaceholderText(u"Wybierz napęd lub inny folder"_s);
    edDo->setMinimumWidth(TargetEditWidth);
    Label1->setBuddy(edDo);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setText(u"..."_s);
    Button1 = new QPushButton(u"Ok"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button1->setDefault(true);
    Button2 = new QPushButton(u"Anuluj"_s, this);
    Button2->setObjectName(u"Button2"_s);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(Label2, cbxFiscalDevice);
    form->addRow(Label3, cbxDisc);
    auto *target = new QHBoxLayout;
    target->addWidget(edDo, 1);
    target->addWidget(SpeedButton1);
    form->addRow(Label1, target);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addSpacing(fontMetrics().height() / 2);
    column->addLayout(buttons);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton1Click(); }, this); });
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }, this); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmCopyDisk::FillMedia()
{
    cbxDisc->clear();
    cbxDisc->addItems(MediaOfPrinter(FFiscalDev, cbxFiscalDevice->currentText()));
    // Selects the last medium listed. With no media the index is -1, which Button1Click treats as
    // nothing to copy.
    cbxDisc->setCurrentIndex(cbxDisc->count() - 1);
    // Remembering the index lets cbxFiscalDeviceChange skip a refill when the signal reports the
    // printer already shown.
    fIxDev = cbxFiscalDevice->currentIndex();
}

void TfrmCopyDisk::cbxFiscalDeviceChange()
{
    if (cbxFiscalDevice->currentIndex() != fIxDev)
        FillMedia();
}

void TfrmCopyDisk::SpeedButton1Click()
{
    // Starts in the typed target when it is an existing folder, else in the folder picked last in
    // this run, else in the home folder.
    const QString start = ExistingStartFolder({edDo->text().trimmed(), LastChosenFolder()});
    if (const auto folder = ChooseFolder(this, u"Wybierz napęd lub folder"_s, start)) {
        LastChosenFolder() = *folder;
        edDo->setText(EnsureTrailingChar(QDir::toNativeSeparators(*folder)));
    }
}

TTreeProgress TfrmCopyDisk::ProgressFor(const QString &label)
{
    // The shared pointer keeps the window alive as long as the returned callback. The fixed range
    // 0..ProgressSteps lets any total be mapped onto an int bar.
    auto dialog = std::make_shared<QProgressDialog>(label, u"Anuluj"_s, 0, ProgressSteps, this);
    dialog->setWindowTitle(windowTitle());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(0);
    // With auto close off, reaching the maximum does not hide the window.
    dialog->setAutoClose(false);
    dialog->setValue(0);
    return [dialog](qint64 done, qint64 total) {
        // Scales done onto the bar: 3 done of 12 gives 3*1000/12 = 250. A total of zero shows a
        // full bar. The callback returns false once Anuluj has been pressed.
        dialog->setValue(total > 0 ? int(done * ProgressSteps / total) : ProgressSteps);
        return !dialog->wasCanceled();
    };
}

void TfrmCopyDisk::Button1Click()
{
    // With no printer or no medium chosen there is nothing to copy, so the dialog just closes.
    if (cbxFiscalDevice->currentIndex() < 0 || cbxDisc->currentIndex() < 0) {
        accept();
        return;
    }
    const QString folderName = CopyMediumFolderName(cbxFiscalDevice->currentText(), cbxDisc->currentText());
    const QString reportsDir = FParams.ReportsDirectory();
    // CleanMediumLeftovers runs on the source medium folder, with the current report file, before
    // anything is copied from it.
    CleanMediumLeftovers(reportsDir + folderName, FParams.CurrentReportFile());

    const TMediumCopy copy(reportsDir, folderName, edDo->text(), fFreeSpace);
    // Adds the reason after a blank line when one is given, and otherwise shows the message alone.
    const auto failed = [this](const QString &message, const QString &reason) {
        TMsg::Error(reason.isEmpty() ? message : message + u"\n\n"_s + reason, this);
    };
    // Only a failure to create the target folder gets its own message naming the folder. Any other
    // failed step gets the general message.
    if (const TMediumCopyResult prepared = copy.PrepareTarget(); prepared.Step != TMediumCopyStep::Done) {
        failed(prepared.Step == TMediumCopyStep::TargetNotCreated
                   ? u"Nieudana próba utworzenia folderu "_s + copy.TargetFolder()
                   : QString::fromUtf16(CopyFailedText),
               prepared.Reason);
        return;
    }
    if (copy.OldCopyExists()) {
        const auto answer = TMsg::Confirm(
            u"Folder %1 już istnieje. Czy usunąć go i zastąpić nową kopią?"_s.arg(
                QDir::toNativeSeparators(copy.TargetMedium())),
            this, QMessageBox::Yes | QMessageBox::No);
        // Declining leaves the dialog open with nothing changed, so another target can be chosen.
        if (answer != QMessageBox::Yes)
            return;
        const TMediumCopyResult removed = copy.RemoveOldCopy(ProgressFor(u"Usuwanie poprzedniej kopii…"_s));
        if (removed.Step == TMediumCopyStep::OldCopyNotRemoved) {
            failed(u"Nieudana próba wyczyścienia folderu."_s, removed.Reason);
            return;
        }
        // A removal that ends at any step other than OldCopyNotRemoved or Done gets the general
        // message.
        if (removed.Step != TMediumCopyStep::Done) {
            failed(QString::fromUtf16(CopyFailedText), removed.Reason);
            return;
        }
    }
    const TMediumCopyResult copied = copy.Copy(ProgressFor(u"Kopiowanie nośnika…"_s));
    if (copied.Step != TMediumCopyStep::Done)
        failed(QString::fromUtf16(CopyFailedText), copied.Reason);
    // The dialog closes after the copy whether or not it succeeded, because any failure has
    // already been reported above.
    accept();
}
