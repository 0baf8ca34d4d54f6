/*
 * Builds the settings screen for the reports folder: a line edit with a folder picker, and Zapisz,
 * Anuluj and Domyślne buttons, each click run through RunGuarded. The handlers keep the edit and
 * FParams in step. Domyślne writes the default into FParams in memory, Zapisz writes the edited
 * folder and saves the parameters, and Anuluj rereads them from storage, dropping any unsaved
 * change.
 */
#include "reports/app/Params_frame.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "shared/ProjectUtils.h"
#include "shared/TDF_Params_class.h"
#include "shared/ui/FolderPicker.h"
#include "shared/ui/Msg.h"
#include "shared/ui/VersionInfo.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ButtonWidth = 75;
constexpr int DirButtonWidth = 25;

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption, int width)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // A fixed width keeps the three bottom buttons equal and the folder button narrow.
    b->setFixedWidth(width);
    return b;
}

} // namespace

TframeParams::TframeParams(QWidget *owner, TDF_Params *params, QString defaultDir)
    : TReportScreen(owner, u"Ustawienia"_s, HelpParams), FParams(params), fDefaultDir(std::move(defaultDir))
{
    setObjectName(u"frameParams"_s);
    auto *layout = new QVBoxLayout(Body());

    lbVersion = new QLabel(u"wersja "_s + ProgramVersionInfo().ProductVersion, Body());
    lbVersion->setObjectName(u"lbVersion"_s);
    QFont bold = lbVersion->font();
    bold.setBold(true);
    lbVersion->setFont(bold);
    layout->addWidget(lbVersion);

    auto *dirLabel = new QLabel(u"Folder archiwizacji:"_s, Body());
    dirLabel->setObjectName(u"Label1"_s);
    layout->addWidget(dirLabel);
    auto *dirRow = new QHBoxLayout;
    edArchDir = new QLineEdit(Body());
    edArchDir->setObjectName(u"edArchDir"_s);
    dirLabel->setBuddy(edArchDir);
    btnDir = MakeButton(Body(), "btnDir", u"..."_s, DirButtonWidth);
    dirRow->addWidget(edArchDir, 1);
    dirRow->addWidget(btnDir);
    layout->addLayout(dirRow);
    layout->addStretch(1);

    auto *bottom = new QFrame(Body());
    bottom->setObjectName(u"Panel2"_s);
    bottom->setFrameShape(QFrame::HLine);
    bottom->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bottom);
    auto *buttons = new QHBoxLayout;
    btnSave = MakeButton(Body(), "btnSave", u"Zapisz"_s, ButtonWidth);
    btnCancel = MakeButton(Body(), "btnCancel", u"Anuluj"_s, ButtonWidth);
    btnDefault = MakeButton(Body(), "btnDefault", u"Domyślne"_s, ButtonWidth);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);
    buttons->addWidget(btnDefault);
    layout->addLayout(buttons);

    edArchDir->setText(FParams->ReportsDirectory());

    connect(btnDir, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnDirClick(); }, this); });
    connect(btnDefault, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnDefaultClick(); }, this); });
    connect(btnSave, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSaveClick(); }, this); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnCancelClick(); }, this); });
    // The title bar's close button cancels.
    auto *close = findChild<QToolButton *>(u"spbClose"_s);
    close->disconnect(this);
    connect(close, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnCancelClick(); }, this); });
}

void TframeParams::btnDirClick()
{
    const auto chosen = ChooseFolder(this, u"Wybierz folder z kopiami raportów fiskalnych"_s,
                                     edArchDir->text());
    // An empty optional means the picker was cancelled and the edit keeps its text. A chosen
    // folder gets native separators and passes through EnsureTrailingChar, as btnSaveClick does
    // before storing.
    if (chosen)
        edArchDir->setText(EnsureTrailingChar(QDir::toNativeSeparators(*chosen)));
}

void TframeParams::btnDefaultClick()
{
#ifdef Q_OS_WIN
    const QString platformDefault = QCoreApplication::applicationDirPath();
#else
    const QString platformDefault = FParams->DefaultReportsDirectory();
#endif
    // A defaultDir given to the constructor wins over the platform default.
    const QString folder = fDefaultDir.isEmpty() ? platformDefault : fDefaultDir;
    // Written into FParams right away but not saved; Anuluj undoes it by rereading the stored
    // parameters.
    FParams->SetReportsDirectory(EnsureTrailingChar(QDir::toNativeSeparators(folder)));
    edArchDir->setText(FParams->ReportsDirectory());
}

void TframeParams::btnSaveClick()
{
    // Spaces around the typed folder are dropped before EnsureTrailingChar, so " dir " and "dir"
    // store the same value.
    const QString folder = EnsureTrailingChar(edArchDir->text().trimmed());
    // Changed compares with the folder FParams holds in memory at this moment, before the new one
    // is set.
    Changed = folder != FParams->ReportsDirectory();
    FParams->SetReportsDirectory(folder);
    FParams->WriteParams();
    CloseScreen();
}

void TframeParams::btnCancelClick()
{
    // Rereading the parameters throws away what Domyślne put into FParams without saving.
    FParams->ReadParams();
    edArchDir->setText(FParams->ReportsDirectory());
    CloseScreen();
}
