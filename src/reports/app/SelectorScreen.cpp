/*
 * Base of the report screens that start from a medium selector: it builds their shared frame and
 * sets how its controls behave while a build runs. A screen calls BeginLayout, adds its own groups
 * to the row returned, makes its buttons with the Create methods, and ends with EndLayout.
 * EndLayout connects BitBtn1 and SpeedButton1, so both must exist by then, and it adds the
 * progress bar only after CreateStopButton. During a build, SetBuilding disables the frame, and
 * StopProgress ties the bar and "Przerwij" to the build's progress through fStopAsked.
 */
#include "reports/app/SelectorScreen.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "reports/app/MediumSelector.h"
#include "reports/app/ReportTabs.h"
#include "reports/app/ScreenSupport.h"
#include "reports/app/WrapLayout.h"
#include "shared/ui/Msg.h"

using namespace Qt::Literals::StringLiterals;

TSelectorScreen::TSelectorScreen(const TScreenContext &ctx, const QString &heading, int helpContext,
                                 const TSelectorSetup &setup, const IClock *clock)
    : TReportScreen(ctx.Owner, heading, helpContext), FParams(*ctx.Params), fPreview(ctx.Preview)
{
    fSelector = new TMediumSelector(FParams, setup, Body(), clock);
    fSelector->SetScreen(Body());
}

TWrapLayout *TSelectorScreen::BeginLayout()
{
    fLayout = new QVBoxLayout(Body());
    auto *top = new TWrapLayout;
    fLayout->addLayout(top);
    top->addWidget(fSelector, 0, Qt::AlignTop);
    return top;
}

QPushButton *TSelectorScreen::CreateShowButton(const QString &icon)
{
    BitBtn1 = ShowButton(icon, Body());
    return BitBtn1;
}

QToolButton *TSelectorScreen::CreatePrintButton()
{
    SpeedButton1 = PrintButton("SpeedButton1", Body());
    SpeedButton1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return SpeedButton1;
}

QCheckBox *TSelectorScreen::CreateNewPageBox()
{
    chbNewPage = new QCheckBox(u"Nowa zakładka"_s, Body());
    chbNewPage->setObjectName(u"chbNewPage"_s);
    return chbNewPage;
}

QPushButton *TSelectorScreen::CreateStopButton()
{
    btnStop = new QPushButton(u"Przerwij"_s, Body());
    btnStop->setObjectName(u"btnStop"_s);
    btnStop->hide();
    connect(btnStop, &QPushButton::clicked, this, [this] { fStopAsked = true; });
    return btnStop;
}

void TSelectorScreen::SetBuilding(bool building, const QList<QWidget *> &inputs)
{
    // Every control is set the same way on both passes; after a build, "Drukuj" then depends on
    // there being a tab, and the stop button and the bar are hidden.
    QList<QWidget *> all{fSelector, BitBtn1, SpeedButton1, chbNewPage, pc};
    all += inputs;
    for (QWidget *w : std::as_const(all))
        w->setEnabled(!building);
    if (building)
        return;
    SpeedButton1->setEnabled(pc->count() > 0);
    if (btnStop)
        btnStop->hide();
    if (pbBuild)
        pbBuild->hide();
}

TProgressFn TSelectorScreen::StopProgress(bool &stopped)
{
    constexpr int PumpEveryFile = 1;
    // Both flags are reset so that a stop from an earlier build does not end this one at once.
    fStopAsked = false;
    stopped = false;
    const TProgressFn pump = StoppableProgress(pbBuild, fStopAsked, PumpEveryFile, [this] {
        if (btnStop)
            btnStop->show();
    });
    // stopped is captured by reference, so the caller's flag must outlive the returned function.
    return [pump, &stopped](int done, int total) {
        const bool go = pump(done, total);
        if (!go)
            stopped = true;
        return go;
    };
}

void TSelectorScreen::EndLayout()
{
    // The bar exists only on screens with a stop button, which is why SetBuilding checks pbBuild
    // for null.
    if (btnStop) {
        pbBuild = new QProgressBar(Body());
        pbBuild->setObjectName(u"pbBuild"_s);
        pbBuild->hide();
        fLayout->addWidget(pbBuild);
    }
    pc = new TReportPageControl(Body());
    pc->setObjectName(u"pc"_s);
    fLayout->addWidget(pc, 1);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn1Click(); }, this); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton1Click(); }, this); });
    // When the tab strip signals released, "Drukuj" stays enabled only if a tab remains.
    connect(pc, &TReportPageControl::released, this, [this] { SpeedButton1->setEnabled(pc->count() > 0); });
}

void TSelectorScreen::StartSelector(const std::function<void()> &infoClick)
{
    connect(fSelector, &TMediumSelector::infoRequested, this, [this, infoClick] { RunGuarded(infoClick, this); });
    fSelector->InitSelector(true);
}

QString TSelectorScreen::MediumInfoCaption() const
{
    return u"Informacja o nośnikach - nośnik: "_s + fSelector->MediumText();
}

void TSelectorScreen::ShowMediumInfo()
{
    if (!fSelector->HasMedium())
        return;
    TReportTab *tab = pc->TargetTab(chbNewPage->isChecked(), MediumInfoCaption());
    tab->SetTag(TagLineMode);
    SpeedButton1->setEnabled(true);
    tab->Text()->SetLines(fSelector->MediumInfoLines());
}
