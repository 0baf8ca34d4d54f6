/*
 * A wizard screen that builds a total period report from several archive media. The first press of
 * Dalej fixes the short or full form and starts a new builder on the chosen folder; each later
 * press reads one more medium into it until the builder reports it is done or interrupted, and
 * then the report lines fill the memo and printing is enabled. Przerwij and Release only set flags
 * that the progress callback and the end of a step act on.
 */
#include "reports/app/AllSales_frame.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "reports/app/ReportTabs.h"
#include "reports/app/ScreenSupport.h"
#include "reports/engine/TotalReport.h"
#include "shared/ProjectUtils.h"
#include "shared/ui/FolderPicker.h"
#include "shared/ui/Msg.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// While a medium is read, events are pumped every 10 reports, so Przerwij can be pressed.
constexpr int PumpEveryReports = 10;
constexpr int PumpEveryPrintPositions = 5;
constexpr int ResultMargin = 10;

} // namespace

TframeAllSales::TframeAllSales(const TScreenContext &ctx, const IClock *clock)
    : TReportScreen(ctx.Owner, u"Łączny raport okresowy"_s, HelpAllSales), fPreview(ctx.Preview),
      fClock(clock)
{
    setObjectName(u"TframeAllSales"_s);
    BuildControls();
    // A full-form builder exists from the start only for its opening message; FirstStep replaces
    // it.
    fBuilder = std::make_unique<TTotalReportBuilder>(false, fClock);
    lbMess->setText(fBuilder->Message());
}

TframeAllSales::~TframeAllSales() = default;

void TframeAllSales::BuildControls()
{
    auto *layout = new QVBoxLayout(Body());
    auto *top = new QHBoxLayout;
    layout->addLayout(top);

    RadioGroup1 = FormGroup(Body(), rbShort, rbFull);
    top->addWidget(RadioGroup1, 0, Qt::AlignTop);

    auto *wizard = new QGridLayout;
    top->addLayout(wizard, 1);
    lbMess = new QLabel(Body());
    lbMess->setObjectName(u"lbMess"_s);
    lbMess->setWordWrap(true);
    QFont bold = lbMess->font();
    bold.setBold(true);
    lbMess->setFont(bold);
    wizard->addWidget(lbMess, 0, 0, 1, 4);

    SpeedButton1 = new QToolButton(Body());
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    SpeedButton1->setToolTip(u"Wybierz folder"_s);
    lbDir = new QLabel(Body());
    lbDir->setObjectName(u"lbDir"_s);
    lbDir->setTextInteractionFlags(Qt::TextSelectableByMouse);
    wizard->addWidget(SpeedButton1, 1, 0);
    wizard->addWidget(lbDir, 1, 1, 1, 3);

    Button1 = new QPushButton(u"Dalej"_s, Body());
    Button1->setObjectName(u"Button1"_s);
    Button1->setEnabled(false);
    Button2 = new QPushButton(u"Przerwij"_s, Body());
    Button2->setObjectName(u"Button2"_s);
    Button2->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addSpacing(ResultMargin);
    lbDiskCnt = new QLabel(u"0"_s, Body());
    lbDiskCnt->setObjectName(u"lbDiskCnt"_s);
    lbDisk = new QLabel(Body());
    lbDisk->setObjectName(u"lbDisk"_s);
    buttons->addWidget(CaptionLabel(u"Liczba nośników:"_s, lbDiskCnt, Body()));
    buttons->addWidget(lbDiskCnt);
    buttons->addSpacing(ResultMargin);
    buttons->addWidget(CaptionLabel(u"Nośnik:"_s, lbDisk, Body()));
    buttons->addWidget(lbDisk);
    buttons->addStretch(1);
    SpeedButton2 = PrintButton("SpeedButton2", Body());
    buttons->addWidget(SpeedButton2);
    wizard->addLayout(buttons, 2, 0, 1, 4);
    wizard->setColumnStretch(3, 1);

    pb = new QProgressBar(Body());
    pb->setObjectName(u"pb"_s);
    pb->hide();
    layout->addWidget(pb);

    mm = new TReportMemo(Body());
    mm->setObjectName(u"mm"_s);
    mm->setReadOnly(true);
    layout->addWidget(mm, 1);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton1Click(); }, this); });
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }, this); });
    // Connected directly: its handler only sets flags.
    connect(Button2, &QPushButton::clicked, this, &TframeAllSales::Button2Click);
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton2Click(); }, this); });
}

void TframeAllSales::SpeedButton1Click()
{
    const auto chosen = ChooseFolder(this, u"Wybierz folder"_s, lbDir->text());
    if (!chosen)
        return;
    lbDir->setText(EnsureTrailingChar(QDir::toNativeSeparators(*chosen)));
    // A finished report takes no further medium.
    Button1->setEnabled(!fBuilder->Done());
}

void TframeAllSales::Button1Click()
{
    if (fBuilder->Done())
        return;
    const QString folder = lbDir->text();
    // The builder decides the step: before Start the folder opens the report, afterwards it is
    // read as the next medium.
    if (fBuilder->Started())
        NextStep(folder);
    else
        FirstStep(folder);
}

void TframeAllSales::FirstStep(const QString &folder)
{
    // The form is fixed from the first step on; a builder is made for it.
    fBuilder = std::make_unique<TTotalReportBuilder>(rbShort->isChecked(), fClock);
    mm->clear();
    // On NoLabels the form choice stays open, so the user can pick another folder and try again
    // with a new builder.
    if (fBuilder->Start(folder) == TTotalReportBuilder::TStep::NoLabels) {
        TMsg::Error(fBuilder->ErrorText(), this);
        return;
    }
    RadioGroup1->setEnabled(false);
    lbDiskCnt->setText(QString::number(fBuilder->DiskCount()));
    lbMess->setText(fBuilder->Message());
    Button1->setEnabled(true);
}

void TframeAllSales::NextStep(const QString &folder)
{
    Button1->setEnabled(false);
    // While the medium is read only "Przerwij" answers; a new folder would change what is read.
    SpeedButton1->setEnabled(false);
    fBuilding = true;
    // Runs on every way out of the switch: it restores the controls and, if Release came while the
    // medium was read, schedules the deletion it put off. Button1 stays as the case left it, so
    // after WrongFolder only choosing a folder enables it again.
    const auto restore = qScopeGuard([this] {
        fBuilding = false;
        SpeedButton1->setEnabled(true);
        Button2->setEnabled(false);
        pb->hide();
        if (fReleaseWhenIdle)
            deleteLater();
    });
    // Taken before AddMedium, so the label shows the medium this step read.
    const int medium = fBuilder->CurrentDisk();
    // Cleared so a Przerwij from an earlier step does not stop this one.
    fStop = false;
    // The window answers at every report number divisible by ten, counted as the printer numbers them.
    const TProgressFn progress = StoppableProgress(pb, fStop, PumpEveryReports, [this] { Button2->setEnabled(!fStop); },
                                                   fBuilder->MediumFirstReport());
    const auto accepted = [this, medium] { lbDisk->setText(QString::number(medium)); };
    switch (fBuilder->AddMedium(folder, progress, accepted)) {
    case TTotalReportBuilder::TStep::WrongFolder:
        TMsg::Error(fBuilder->ErrorText(), this);
        return;
    case TTotalReportBuilder::TStep::NextMedium:
        lbMess->setText(fBuilder->Message());
        Button1->setEnabled(true);
        return;
    case TTotalReportBuilder::TStep::Done:
        // Dalej stays disabled now: the step text must not ask for it.
        lbMess->setText(u"Raport łączny jest gotowy. Możesz go wydrukować przyciskiem „Drukuj”."_s);
        ShowReport();
        return;
    case TTotalReportBuilder::TStep::Interrupted:
        // An interrupted build still shows the lines the builder holds.
        lbMess->setText(InterruptedText.toString());
        ShowReport();
        return;
    case TTotalReportBuilder::TStep::NoLabels:
        TMsg::Error(fBuilder->ErrorText(), this);
        return;
    }
}

void TframeAllSales::ShowReport()
{
    FillReportText(mm, fBuilder->Lines());
    SpeedButton2->setEnabled(true);
}

void TframeAllSales::Release()
{
    // Outside a step the frame goes at once; during one, NextStep's scope guard deletes it after
    // the read stops.
    if (!fBuilding) {
        deleteLater();
        return;
    }
    fStop = true;
    fReleaseWhenIdle = true;
}

void TframeAllSales::Button2Click()
{
    // Disabled here and kept so by the progress callback, since fStop is now set.
    Button2->setEnabled(false);
    fStop = true;
}

void TframeAllSales::SpeedButton2Click()
{
    // PumpEveryPrintPositions sets how often printing lets the window answer.
    PrintReportLines(mm->Lines(), true, fPreview, pb, SpeedButton2, PumpEveryPrintPositions);
}
