#include "MonthReport_frame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include "AppResources.h"
#include "ArchiveScan.h"
#include "MediumMonths.h"
#include "MediumSelector.h"
#include "Msg.h"
#include "PeriodicReport.h"
#include "PeriodicReportMedia.h"
#include "ReportTabs.h"
#include "ScreenSupport.h"
#include "TDF_Params_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int PumpEveryFiles = 10;
constexpr int PumpEveryPrintPositions = 10;
constexpr int ShortIndex = 0;
constexpr int FullIndex = 1;
const QString DateFormat = u"dd-MM-yyyy"_s;
const QString InfoCaption = u"Informacja o nośnikach - nośnik: "_s;

QDateEdit *DatePicker(const char *name, QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(DateFormat);
    d->setCalendarPopup(true);
    return d;
}

void Pump()
{
    QCoreApplication::processEvents();
}

} // namespace

TframeMonthReport::TframeMonthReport(const TScreenContext &ctx, const IClock *clock)
    : TReportScreen(ctx.Owner, u"Raporty okresowe"_s, HelpMonthReport), FParams(*ctx.Params),
      fPreview(ctx.Preview), fClock(clock)
{
    setObjectName(u"TframeMonthReport"_s);
    TSelectorSetup setup;
    setup.DeviceKey = &TDF_Params::ReportCashReg;
    setup.DiskKey = &TDF_Params::ReportDiskNo;
    fSelector = new TMediumSelector(FParams, setup, Body(), clock);
    fSelector->SetScreen(Body());
    BuildControls();
    fSelector->RestoreChoices = [this] { RestoreChoices(); };
    fSelector->FillMonths = [this](bool selectRemembered) { FillMonths(selectRemembered); };
    fSelector->ContentsShown = [this] { ShowReportNumbers(); };
    connect(fSelector, &TMediumSelector::infoRequested, this, [this] { RunGuarded([this] { BitBtn2Click(); }, this); });
    fSelector->InitSelector(true);
}

void TframeMonthReport::BuildControls()
{
    auto *layout = new QVBoxLayout(Body());
    auto *top = new QHBoxLayout;
    layout->addLayout(top);
    top->addWidget(fSelector, 0, Qt::AlignTop);

    grpTyp = new QGroupBox(u" Typ "_s, Body());
    grpTyp->setObjectName(u"grpTyp"_s);
    auto *typ = new QGridLayout(grpTyp);
    fTypeButtons = new QButtonGroup(grpTyp);
    const auto radio = [this](const char *name, const QString &text, int tag) {
        auto *r = new QRadioButton(text, grpTyp);
        r->setObjectName(QString::fromLatin1(name));
        fTypeButtons->addButton(r, tag);
        return r;
    };
    RadioButton1 = radio("RadioButton1", u"miesięczny"_s, 0);
    RadioButton2 = radio("RadioButton2", u"okresowy"_s, 1);
    RadioButton3 = radio("RadioButton3", u"wg raportów"_s, 2);
    cbxMonth = FixedList("cbxMonth", grpTyp);
    dtpOd = DatePicker("dtpOd", grpTyp);
    dtpDo = DatePicker("dtpDo", grpTyp);
    cbxRepFrom = FixedList("cbxRepFrom", grpTyp);
    cbxRepTo = FixedList("cbxRepTo", grpTyp);
    lbDateFrom = CaptionLabel(u"od"_s, dtpOd, grpTyp);
    lbDateTo = CaptionLabel(u"do"_s, dtpDo, grpTyp);
    lbRepFromCaption = CaptionLabel(u"od"_s, cbxRepFrom, grpTyp);
    lbRepToCaption = CaptionLabel(u"do"_s, cbxRepTo, grpTyp);
    typ->addWidget(RadioButton1, 0, 0);
    typ->addWidget(cbxMonth, 0, 1, 1, 2);
    typ->addWidget(RadioButton2, 1, 0);
    typ->addWidget(lbDateFrom, 1, 1, Qt::AlignRight);
    typ->addWidget(dtpOd, 1, 2);
    typ->addWidget(lbDateTo, 1, 3, Qt::AlignRight);
    typ->addWidget(dtpDo, 1, 4);
    typ->addWidget(RadioButton3, 2, 0);
    typ->addWidget(lbRepFromCaption, 2, 1, Qt::AlignRight);
    typ->addWidget(cbxRepFrom, 2, 2);
    typ->addWidget(lbRepToCaption, 2, 3, Qt::AlignRight);
    typ->addWidget(cbxRepTo, 2, 4);
    typ->setRowStretch(3, 1);
    top->addWidget(grpTyp, 0, Qt::AlignTop);
    connect(fTypeButtons, &QButtonGroup::idClicked, this, &TframeMonthReport::RadioButton3Click);

    RadioGroup1 = new QGroupBox(u" Rodzaj "_s, Body());
    RadioGroup1->setObjectName(u"RadioGroup1"_s);
    auto *rodzaj = new QVBoxLayout(RadioGroup1);
    rbShort = new QRadioButton(u"skrócony"_s, RadioGroup1);
    rbShort->setObjectName(u"rbShort"_s);
    rbFull = new QRadioButton(u"pełny"_s, RadioGroup1);
    rbFull->setObjectName(u"rbFull"_s);
    rbFull->setChecked(true);
    rodzaj->addWidget(rbShort);
    rodzaj->addWidget(rbFull);
    rodzaj->addStretch(1);
    top->addWidget(RadioGroup1, 0, Qt::AlignTop);

    auto *actions = new QVBoxLayout;
    BitBtn1 = new QPushButton(u"Pokaż"_s, Body());
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setToolTip(u"Generuj raport wg wskazanych parametrów"_s);
    BitBtn1->setIcon(LumenoIcon(u"MonthReport"_s));
    SpeedButton1 = new QToolButton(Body());
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setText(u"Drukuj"_s);
    SpeedButton1->setToolTip(u"Drukuj raport aktywnej zakładki"_s);
    SpeedButton1->setIcon(LumenoIcon(u"Print"_s));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton1->setEnabled(false);
    SpeedButton1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    chbNewPage = new QCheckBox(u"Nowa zakładka"_s, Body());
    chbNewPage->setObjectName(u"chbNewPage"_s);
    Button1 = new QPushButton(u"Przerwij"_s, Body());
    Button1->setObjectName(u"Button1"_s);
    Button1->hide();
    actions->addWidget(BitBtn1);
    actions->addWidget(SpeedButton1);
    actions->addWidget(chbNewPage);
    actions->addWidget(Button1);
    actions->addStretch(1);
    top->addLayout(actions);
    top->addStretch(1);

    pb = new QProgressBar(Body());
    pb->setObjectName(u"pb"_s);
    pb->hide();
    layout->addWidget(pb);

    pc = new TReportPageControl(Body());
    pc->setObjectName(u"pc"_s);
    layout->addWidget(pc, 1);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn1Click(); }, this); });
    connect(Button1, &QPushButton::clicked, this, &TframeMonthReport::Button1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton1Click(); }, this); });
    connect(pc, &TReportPageControl::released, this, [this] { SpeedButton1->setEnabled(pc->count() > 0); });
}

void TframeMonthReport::RestoreChoices()
{
    const QDate from = SettingDate(FParams.ReportFrom());
    const QDate to = SettingDate(FParams.ReportTo());
    if (from.isValid())
        dtpOd->setDate(from);
    if (to.isValid())
        dtpDo->setDate(to);
    chbNewPage->setChecked(FParams.ReportNewPage());
    (FParams.ReportMode() == ShortIndex ? rbShort : rbFull)->setChecked(true);
    int type = FParams.ReportType();
    if (!fTypeButtons->button(type))
        type = 0;
    fTypeButtons->button(type)->setChecked(true);
    RadioButton3Click(type);
}

void TframeMonthReport::RadioButton3Click(int tag)
{
    grpTyp->setProperty("Tag", tag);
    cbxMonth->setEnabled(tag == 0);
    for (QWidget *w : std::initializer_list<QWidget *>{lbDateFrom, lbDateTo, dtpOd, dtpDo})
        w->setEnabled(tag == 1);
    for (QWidget *w : std::initializer_list<QWidget *>{lbRepFromCaption, lbRepToCaption, cbxRepFrom, cbxRepTo})
        w->setEnabled(tag == 2);
}

int TframeMonthReport::ReportType() const
{
    return grpTyp->property("Tag").toInt();
}

void TframeMonthReport::FillMonths(bool selectRemembered)
{
    cbxMonth->clear();
    cbxMonth->addItems(ListMediumMonths(fSelector->MediumFolder(), Pump));
    cbxMonth->setCurrentIndex(cbxMonth->count() - 1);
    if (selectRemembered && cbxMonth->count() > 0) {
        const int ix = cbxMonth->findText(FParams.ReportMonth());
        if (ix >= 0)
            cbxMonth->setCurrentIndex(ix);
    }
}

void TframeMonthReport::ShowReportNumbers()
{
    cbxRepFrom->clear();
    cbxRepTo->clear();
    const QStringList &reports = fSelector->ReportList();
    if (reports.isEmpty())
        return;
    dtpOd->setDate(fSelector->DateFrom());
    dtpDo->setDate(fSelector->DateTo());
    QStringList numbers;
    numbers.reserve(reports.size());
    for (const QString &entry : reports)
        numbers << ScanEntryNumber(entry);
    cbxRepFrom->addItems(numbers);
    cbxRepTo->addItems(numbers);
    cbxRepFrom->setCurrentIndex(0);
    cbxRepTo->setCurrentIndex(cbxRepTo->count() - 1);
}

void TframeMonthReport::StoreChoices()
{
    FParams.SetReportType(ReportType());
    FParams.SetReportMode(rbShort->isChecked() ? ShortIndex : FullIndex);
    FParams.SetReportCashReg(fSelector->DeviceText());
    FParams.SetReportDiskNo(fSelector->MediumText());
    FParams.SetReportMonth(cbxMonth->currentText());
    FParams.SetReportFrom(dtpOd->date().toString(DateFormat));
    FParams.SetReportTo(dtpDo->date().toString(DateFormat));
    FParams.SetReportNewPage(chbNewPage->isChecked());
    FParams.WriteParams();
}

TPeriodicRequest TframeMonthReport::ReadRequest() const
{
    TPeriodicRequest r;
    r.MediumFolder = fSelector->MediumFolder();
    r.DeviceText = fSelector->DeviceText();
    r.MediumText = fSelector->MediumText();
    r.MediumNumber = fSelector->MediumNumber();
    r.Type = static_cast<TPeriodicType>(ReportType());
    r.Short = rbShort->isChecked();
    r.Month = cbxMonth->currentText();
    r.From = dtpOd->date();
    r.To = dtpDo->date();
    r.ReportEntries = fSelector->ReportList();
    r.RepFromIndex = cbxRepFrom->currentIndex();
    r.RepToIndex = cbxRepTo->currentIndex();
    r.Labels = &fSelector->DiskList();
    r.Clock = fClock;
    return r;
}

void TframeMonthReport::BitBtn1Click()
{
    TPeriodicRequest request = ReadRequest();
    if (request.Month.isEmpty()) {
        TMsg::Warning(BuildPeriodicReport(request).Message, this);
        return;
    }
    // Only "Przerwij" answers while the report is built; the rest would change what it reads.
    const QList<QWidget *> inputs{BitBtn1, fSelector, grpTyp, RadioGroup1, chbNewPage, SpeedButton1};
    for (QWidget *w : inputs)
        w->setEnabled(false);
    const auto restore = qScopeGuard([this, inputs] {
        for (QWidget *w : inputs)
            w->setEnabled(true);
        SpeedButton1->setEnabled(pc->count() > 0);
        Button1->hide();
        pb->hide();
    });
    StoreChoices();

    QPointer<TReportTab> tab = pc->TargetTab(chbNewPage->isChecked(), pc->tabText(pc->currentIndex()));
    tab->SetTag(TagBlockMode);
    fStop = false;
    const TProgressFn pump = ScreenProgress(pb, fStop, PumpEveryFiles);
    const TProgressFn progress = [this, pump](int done, int total) {
        if (done == 0) {
            Button1->show();
            pb->show();
        }
        return pump(done, total);
    };

    TPeriodicResult result = BuildPeriodicReport(request, progress);
    if (tab)
        pc->setTabText(pc->indexOf(tab), result.Caption);
    if (result.Status == TPeriodicStatus::AskEarlierMedia) {
        switch (TMsg::Confirm(result.Message, this)) {
        case QMessageBox::Yes:
            request.CurrentMediumOnly = true;
            result = BuildPeriodicReport(request, progress);
            break;
        case QMessageBox::No:
            result = BuildPeriodicReportOverMedia(request, FParams.ReportsDirectory(), result.EarlierMedium, progress);
            break;
        default:
            return;
        }
    }
    if (result.Status == TPeriodicStatus::MixedCurrencies)
        TMsg::Error(result.Message, this);
    ShowLines(tab, result.Lines);
}

void TframeMonthReport::ShowLines(TReportTab *tab, const QStringList &lines)
{
    if (!tab)
        return;
    tab->SetTag(TagBlockMode);
    FillReportText(tab->Text(), lines);
}

void TframeMonthReport::Button1Click()
{
    fStop = true;
}

void TframeMonthReport::SpeedButton1Click()
{
    PrintActiveReportTab(pc, fPreview, pb, SpeedButton1, PumpEveryPrintPositions);
}

void TframeMonthReport::BitBtn2Click()
{
    if (!fSelector->HasMedium())
        return;
    TReportTab *tab = pc->TargetTab(chbNewPage->isChecked(), InfoCaption + fSelector->MediumText());
    tab->SetTag(TagLineMode);
    SpeedButton1->setEnabled(true);
    tab->Text()->SetLines(fSelector->MediumInfoLines());
}
