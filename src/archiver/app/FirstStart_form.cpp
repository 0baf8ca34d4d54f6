/*
 * Asks for the installation settings on a first start and stores them. Fill shows why the stored
 * key cannot be used, the stored folder, and the port list with the stored port selected. Ok
 * checks the key, creates and tests the archive folder, then stores key, folder and port together
 * through the environment given to the constructor. ShowEditor runs the dialog modally and, once
 * it is accepted, has the caller's params read the stored values back.
 */
#include "archiver/app/FirstStart_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "archiver/app/DialogSupport.h"
#include "archiver/app/FirstStartSettings.h"
#include "archiver/link/TDF_Arhiver_class.h"
#include "shared/AppError.h"
#include "shared/ui/FolderPicker.h"
#include "shared/ui/HelpOpener.h"
#include "shared/ui/Msg.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int TextWidth = 420;
constexpr int KeyEditWidth = 200;
constexpr int PortListWidth = 140;
// Room for a mistyped key, so that the message can say how long it was.
constexpr int KeyMaxLength = 64;

} // namespace

bool TfrmFirstStart::ShowEditor(TDF_Params &params, const TParamsEnvironment &env)
{
    TfrmFirstStart dialog(params, env);
    // Anuluj, or closing the window, leaves params untouched and returns false.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // StoreFirstStart writes through its own TDF_Params, so the caller's params must read the
    // settings again to see them.
    params.ReadParams();
    return true;
}

TfrmFirstStart::TfrmFirstStart(const TDF_Params &params, TParamsEnvironment env, QWidget *parent)
    : QDialog(parent), fEnv(std::move(env))
{
    setObjectName(u"frmFirstStart"_s);
    setWindowTitle(u"Pierwsze uruchomienie"_s);
    BuildControls();
    Fill(params);
    SetupFixedDialog(*this, HelpContents);
}

void TfrmFirstStart::BuildControls()
{
    lbIntro = new QLabel(u"Program archiwizujący nie ma jeszcze ustawień instalacji. Wpisz klucz "
                         u"szyfrowania ramek ustawiony w drukarce, wybierz folder archiwum i port, "
                         u"do którego podłączona jest drukarka."_s,
                         this);
    lbIntro->setObjectName(u"lbIntro"_s);
    lbIntro->setWordWrap(true);
    lbIntro->setFixedWidth(TextWidth);
    lbReason = new QLabel(this);
    lbReason->setObjectName(u"lbReason"_s);
    lbReason->setWordWrap(true);
    lbReason->setFixedWidth(TextWidth);
    // Red, since this label carries what is wrong with the stored key.
    lbReason->setStyleSheet(u"color: #c00000;"_s);

    Label1 = new QLabel(u"&Klucz szyfrowania ramek (16 znaków):"_s, this);
    Label1->setObjectName(u"Label1"_s);
    edKey = new QLineEdit(this);
    edKey->setObjectName(u"edKey"_s);
    edKey->setEchoMode(QLineEdit::Password);
    edKey->setMaxLength(KeyMaxLength);
    edKey->setFixedWidth(KeyEditWidth);
    Label1->setBuddy(edKey);
    chbShow = new QCheckBox(u"Pokaż"_s, this);
    chbShow->setObjectName(u"chbShow"_s);
    connect(chbShow, &QCheckBox::toggled, this,
            [this](bool shown) { edKey->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });

    Label2 = new QLabel(u"&Folder archiwum:"_s, this);
    Label2->setObjectName(u"Label2"_s);
    edDir = new QLineEdit(this);
    edDir->setObjectName(u"edDir"_s);
    Label2->setBuddy(edDir);
    spbDir = new QToolButton(this);
    spbDir->setObjectName(u"spbDir"_s);
    spbDir->setText(u"..."_s);
    spbDir->setToolTip(u"Wybierz folder archiwum"_s);

    Label3 = new QLabel(u"&Port drukarki:"_s, this);
    Label3->setObjectName(u"Label3"_s);
    cbxCom = new QComboBox(this);
    cbxCom->setObjectName(u"cbxCom"_s);
    cbxCom->setEditable(false);
    cbxCom->setMinimumWidth(PortListWidth);
    Label3->setBuddy(cbxCom);

    Button1 = new QPushButton(u"Ok"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button1->setDefault(true);
    Button2 = new QPushButton(u"Anuluj"_s, this);
    Button2->setObjectName(u"Button2"_s);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lbIntro, 0, 0, 1, 3);
    grid->addWidget(lbReason, 1, 0, 1, 3);
    grid->addWidget(Label1, 2, 0, 1, 3);
    grid->addWidget(edKey, 3, 0);
    grid->addWidget(chbShow, 3, 1, 1, 2);
    grid->addWidget(Label2, 4, 0, 1, 3);
    grid->addWidget(edDir, 5, 0, 1, 2);
    grid->addWidget(spbDir, 5, 2);
    grid->addWidget(Label3, 6, 0, 1, 3);
    grid->addWidget(cbxCom, 7, 0, Qt::AlignLeft);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 8, 0, 1, 3);
    // Only column 1 stretches, so the folder field, which spans columns 0 and 1, takes the extra
    // width while the key field keeps its fixed width.
    grid->setColumnStretch(1, 1);

    connect(spbDir, &QToolButton::clicked, this, [this] { RunGuarded([this] { spbDirClick(); }, this); });
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }, this); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFirstStart::Fill(const TDF_Params &params)
{
    // Why the stored key cannot be used, or that there is none (never the key itself).
    lbReason->setText(params.FrameKeyError());
    edDir->setText(params.ArchiveDirectory());
    QStringList ports;
    TDF_Arhiver::ListComPorts(ports, params.ComPort());
    cbxCom->addItems(ports);
    const QString port = params.ComPort();
    // No stored port, or one not in the list, leaves nothing selected, because findText gives -1.
    // MatchFixedString compares without regard to case.
    cbxCom->setCurrentIndex(port.trimmed().isEmpty() ? -1 : cbxCom->findText(port, Qt::MatchFixedString));
}

void TfrmFirstStart::spbDirClick()
{
    // Starts in the typed folder if it exists, else in the home folder.
    const QString start = ExistingStartFolder({edDir->text().trimmed()});
    if (const auto folder = ChooseFolder(this, u"Wybierz folder archiwum"_s, start))
        edDir->setText(QDir::toNativeSeparators(*folder));
}

void TfrmFirstStart::Button1Click()
{
    TFirstStartChoice choice;
    // The key is taken untrimmed, so surrounding spaces are part of what FrameKeyProblem checks.
    choice.FrameKey = edKey->text();
    choice.ArchiveDirectory = edDir->text().trimmed();
    choice.ComPort = cbxCom->currentIndex() >= 0 ? cbxCom->currentText() : QString();
    // The key is checked first, and focus returns to it, before any folder is created.
    if (const QString problem = FrameKeyProblem(choice.FrameKey); !problem.isEmpty()) {
        TMsg::Warning(problem, this);
        edKey->setFocus();
        return;
    }
    try {
        // The folder is created and tested for writing before anything is stored, so a refused
        // folder leaves the settings unchanged. Either failure shows its message and keeps the
        // dialog open.
        PrepareArchiveFolder(choice.ArchiveDirectory);
        StoreFirstStart(choice, fEnv);
    } catch (const TAppError &e) {
        TMsg::Error(e.Message(), this);
        return;
    }
    accept();
}
