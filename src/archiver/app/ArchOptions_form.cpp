/*
 * Edits the archiver's settings in a modal dialog. ShowEditor builds the dialog, calls Fill to
 * copy the current settings and the serial ports found into the controls, and calls Store only
 * when the user confirms with Ok. Store writes the chosen port, the free-space limit and the
 * archive folder back, clears the stored port error and saves the settings. The red error label
 * tells the user why the port will stay closed.
 */
#include "archiver/app/ArchOptions_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include "archiver/app/DialogSupport.h"
#include "archiver/app/SarvikVersion.h"
#include "archiver/link/TDF_Arhiver_class.h"
#include "shared/ProjectUtils.h"
#include "shared/TDF_Params_class.h"
#include "shared/ui/Msg.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int DefaultFreeSpaceMB = 10;
// Nine digits allow at most 999999999, which fits in an int.
constexpr int FreeSpaceMaxDigits = 9;   // stays inside a 32-bit value
constexpr int PathEditWidth = 300;
constexpr int FreeSpaceEditWidth = 70;
constexpr int PortListWidth = 140;

} // namespace

// Store runs only after Ok, so a cancelled dialog leaves the settings as they were.
bool TfrmOptions::ShowEditor(TDF_Params &aParams, QWidget *parent)
{
    TfrmOptions dialog(aParams, parent);
    dialog.Fill();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Store();
    return true;
}

TfrmOptions::TfrmOptions(TDF_Params &aParams, QWidget *parent) : QDialog(parent), fParams(aParams)
{
    setObjectName(u"frmOptions"_s);
    setWindowTitle(u"Ustawienia"_s);
    BuildControls();
    SetupFixedDialog(*this, HelpContextOptions);
}

void TfrmOptions::BuildControls()
{
    lbVersion = new QLabel(this);
    lbVersion->setObjectName(u"lbVersion"_s);
    lbVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = lbVersion->font();
    bold.setBold(true);
    lbVersion->setFont(bold);

    Label1 = new QLabel(u"Folder magazynu:"_s, this);
    Label1->setObjectName(u"Label1"_s);
    edDir = new QLineEdit(this);
    edDir->setObjectName(u"edDir"_s);
    // The archive folder is shown but cannot be edited here; its edit box and its button are both
    // disabled.
    edDir->setReadOnly(true);
    edDir->setEnabled(false);
    edDir->setMinimumWidth(PathEditWidth);
    spbDir = new QToolButton(this);
    spbDir->setObjectName(u"spbDir"_s);
    spbDir->setText(u"..."_s);
    spbDir->setEnabled(false);
    Label1->setBuddy(edDir);

    Label2 = new QLabel(u"Com port do TERVIO-8X:"_s, this);
    Label2->setObjectName(u"Label2"_s);
    cbxCom = new QComboBox(this);
    cbxCom->setObjectName(u"cbxCom"_s);
    cbxCom->setEditable(false);
    cbxCom->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbxCom->setMinimumWidth(PortListWidth);
    Label2->setBuddy(cbxCom);
    lbError = new QLabel(this);
    lbError->setObjectName(u"lbError"_s);
    lbError->setWordWrap(true);
    QPalette red = lbError->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lbError->setPalette(red);

    Label3 = new QLabel(u"Minimalne wolne miejsce na nośniku (w MB):"_s, this);
    Label3->setObjectName(u"Label3"_s);
    edFreeSpace = new QLineEdit(this);
    edFreeSpace->setObjectName(u"edFreeSpace"_s);
    edFreeSpace->setAlignment(Qt::AlignRight);
    edFreeSpace->setMaxLength(FreeSpaceMaxDigits);
    // Only digits can be typed, but an empty field is still accepted; Store then falls back to the
    // default.
    edFreeSpace->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), edFreeSpace));
    edFreeSpace->setFixedWidth(FreeSpaceEditWidth);
    Label3->setBuddy(edFreeSpace);

    Button1 = new QPushButton(u"Ok"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button1->setDefault(true);
    Button2 = new QPushButton(u"Anuluj"_s, this);
    Button2->setObjectName(u"Button2"_s);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lbVersion, 0, 0, 1, 3);
    grid->addWidget(Label1, 1, 0, 1, 3);
    grid->addWidget(edDir, 2, 0, 1, 2);
    grid->addWidget(spbDir, 2, 2);
    grid->addWidget(Label2, 3, 0, 1, 3);
    grid->addWidget(cbxCom, 4, 0);
    grid->addWidget(lbError, 4, 1, 1, 2);
    auto *space = new QHBoxLayout;
    space->addWidget(Label3);
    space->addWidget(edFreeSpace);
    space->addStretch();
    grid->addLayout(space, 5, 0, 1, 3);
    // Row 6 stays empty and leaves half a line of space above the buttons.
    grid->setRowMinimumHeight(6, fontMetrics().height() / 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 7, 0, 1, 3);
    grid->setColumnStretch(1, 1);
}

void TfrmOptions::Fill()
{
    lbVersion->setText(u"wersja "_s + ProgramVersionInfo().ProductVersion);
    edDir->setText(fParams.ArchiveDirectory());
    QStringList ports;
    TDF_Arhiver::ListComPorts(ports, fParams.ComPort());
    cbxCom->clear();
    cbxCom->addItems(ports);
    edFreeSpace->setText(QString::number(fParams.FreeDiskSpace()));
    const QString port = fParams.ComPort();
    // A blank stored port selects nothing; otherwise the match ignores case, so a stored "com3"
    // selects "COM3", and a port that is not in the list also gives -1.
    cbxCom->setCurrentIndex(port.trimmed().isEmpty() ? -1 : cbxCom->findText(port, Qt::MatchFixedString));

    // Without the frame key the port stays closed whichever is chosen; say so first.
    if (fParams.FrameKey().isEmpty())
        lbError->setText(fParams.FrameKeyError());
    else if (cbxCom->currentIndex() >= 0)
        lbError->clear();
    else if (!fParams.ComPortError().isEmpty())
        lbError->setText(fParams.ComPortError());
    else
        lbError->setText(u"Wybierz port do komunikacji z TERVIO-8KX"_s);
}

void TfrmOptions::Store()
{
    // With no port selected, an empty port is stored.
    fParams.SetComPort(cbxCom->currentIndex() >= 0 ? cbxCom->currentText() : QString());
    bool isNumber = false;
    // An empty field fails toInt, so "" stores 10 MB while "250" stores 250.
    const int freeSpace = edFreeSpace->text().toInt(&isNumber);
    fParams.SetFreeDiskSpace(isNumber ? freeSpace : DefaultFreeSpaceMB);
    fParams.SetComPortError(QString());
    const QString dir = EnsureTrailingChar(edDir->text());
    // The folder is set only when it differs, ignoring case, once the trailing character is
    // ensured; since the edit box is read-only, the two usually match.
    if (dir.compare(fParams.ArchiveDirectory(), Qt::CaseInsensitive) != 0)
        RunGuarded([&] { fParams.SetArchiveDirectory(dir); }, this);
    fParams.WriteParams();
}
