/*
 * Drives the periodic report screen. The user picks a medium through the inherited selector, then
 * a period (by month, by dates or by report numbers) and a short or full form, and the frame turns
 * these choices into a TPeriodicRequest for the report engine. As it loads a medium, the selector
 * calls back into RestoreChoices, FillMonths and ShowReportNumbers, so the inputs are filled
 * before a build reads them. BitBtn1Click saves the choices and builds into a tab; only a complete
 * build is kept in fLastShown, which alone enables the export. btnExportClick rebuilds rows from
 * that source and writes them to a file, and both runs share fStop, the progress bar and
 * SetBuilding.
 */
#include "reports/app/MonthReport_frame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include "reports/app/ExportName.h"
#include "reports/app/MediumSelector.h"
#include "reports/app/ReportTabs.h"
#include "reports/app/ScreenSupport.h"
#include "reports/app/WrapLayout.h"
#include "reports/engine/ExportForms.h"
#include "reports/engine/PeriodicReport.h"
#include "reports/engine/PeriodicReportMedia.h"
#include "reports/engine/ReportExportXlsx.h"
#include "shared/ArchiveScan.h"
#include "shared/TDF_Params_class.h"
#include "shared/ui/Msg.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int PumpEveryFiles = 10;
constexpr int PumpEveryPrintPositions = 10;
// Values stored as FParams' report mode: 0 for the short form, 1 for the full one. RestoreChoices
// treats any stored value other than ShortIndex as full.
constexpr int ShortIndex = 0;
constexpr int FullIndex = 1;

// Where the last export of this run went: the next one is proposed there.
QString &LastExportFolder()
{
    // A function-local static: empty until the first saved export, then shared by every instance
    // of this screen for the rest of the process.
    static QString folder;
    return folder;
}

TSelectorSetup SelectorSetup()
{
    // Member pointers, not values: the selector is told which TDF_Params members hold the device
    // and disk choices.
    TSelectorSetup setup;
    setup.DeviceKey = &TDF_Params::ReportCashReg;
    setup.DiskKey = &TDF_Params::ReportDiskNo;
    return setup;
}

} // namespace

TframeMonthReport::TframeMonthReport(const TScreenContext &ctx, const IClock *clock)
    : TSelectorScreen(ctx, u"Raporty okresowe"_s, HelpMonthReport, SelectorSetup(), clock), fClock(clock)
{
    setObjectName(u"TframeMonthReport"_s);
    BuildControls();
    // These callbacks use the controls BuildControls has just made, and StartSelector is called
    // only after all three are set. Anything the selector calls therefore finds its widgets and
    // functions in place.
    fSelector->RestoreChoices = [this] { RestoreChoices(); };
    fSelector->FillMonths = [this](bool selectRemembered) { FillMonths(selectRemembered); };
    fSelector->ContentsShown = [this] { ShowReportNumbers(); };
    StartSelector([this] { BitBtn2Click(); });
}

void TframeMonthReport::BuildControls()
{
    TWrapLayout *top = BeginLayout();

    grpTyp = new QGroupBox(u" Typ "_s, Body());
    grpTyp->setObjectName(u"grpTyp"_s);
    auto *typ = new QGridLayout(grpTyp);
    fTypeButtons = new QButtonGroup(grpTyp);
    // A radio button's id in fTypeButtons is its type tag: 0 month, 1 dates, 2 report numbers.
    // RadioButton3Click enables the inputs for that id, and RestoreChoices looks the stored type
    // up by it.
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
    // Row 3 takes the spare height, so the three rows stay packed at the top.
    typ->setRowStretch(3, 1);
    top->addWidget(grpTyp, 0, Qt::AlignTop);
    // idClicked comes only from clicks, so code that checks a button with setChecked must call
    // RadioButton3Click itself.
    connect(fTypeButtons, &QButtonGroup::idClicked, this, &TframeMonthReport::RadioButton3Click);

    RadioGroup1 = FormGroup(Body(), rbShort, rbFull);
    top->addWidget(RadioGroup1, 0, Qt::AlignTop);

    auto *actions = new QVBoxLayout;
    actions->addWidget(CreateShowButton(u"MonthReport"_s));
    actions->addWidget(CreatePrintButton());
    btnExport = new QPushButton(u"Eksport…"_s, Body());
    btnExport->setObjectName(u"btnExport"_s);
    btnExport->setToolTip(u"Zapisuje raporty dobowe ostatnio pokazanego okresu do pliku CSV"_s);
    // Stays disabled until a build completes and SetBuilding finds fLastShown set.
    btnExport->setEnabled(false);
    actions->addWidget(btnExport);
    actions->addWidget(CreateNewPageBox());
    Button1 = new QPushButton(u"Przerwij"_s, Body());
    Button1->setObjectName(u"Button1"_s);
    // Shown through the callback handed to StoppableProgress; SetBuilding(false) hides it again.
    Button1->hide();
    actions->addWidget(Button1);
    actions->addStretch(1);
    top->addLayout(actions);
    top->addStretch(1);

    pb = new QProgressBar(Body());
    pb->setObjectName(u"pb"_s);
    pb->hide();
    fLayout->addWidget(pb);
    EndLayout();
    connect(Button1, &QPushButton::clicked, this, &TframeMonthReport::Button1Click);
    connect(btnExport, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnExportClick(); }, this); });
    // btnExportClick reaches the dialog only through this member. Only the path comes back, not
    // the filter picked in the dialog.
    ChooseExportFile = [this](const QString &suggested) {
        // The workbook first: it opens right in a spreadsheet of any language.
        return QFileDialog::getSaveFileName(this, u"Eksport raportów dobowych"_s, suggested,
                                            u"Skoroszyt XLSX (*.xlsx);;Plik CSV (*.csv);;JSON (*.json)"_s);
    };
}

void TframeMonthReport::RestoreChoices()
{
    const QDate from = FParams.ReportFrom();
    const QDate to = FParams.ReportTo();
    // An invalid stored date leaves that picker as it is.
    if (from.isValid())
        dtpOd->setDate(from);
    if (to.isValid())
        dtpDo->setDate(to);
    chbNewPage->setChecked(FParams.ReportNewPage());
    (FParams.ReportMode() == ShortIndex ? rbShort : rbFull)->setChecked(true);
    int type = FParams.ReportType();
    // A stored type with no matching button, such as 3 or -1, falls back to the monthly type 0, so
    // the lookup below never yields null.
    if (!fTypeButtons->button(type))
        type = 0;
    fTypeButtons->button(type)->setChecked(true);
    // setChecked does not emit idClicked, so the enabling and the Tag property are applied by hand
    // here.
    RadioButton3Click(type);
}

void TframeMonthReport::RadioButton3Click(int tag)
{
    // ReportType reads the type back from this dynamic property. Before the first call it is unset
    // and reads as 0.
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
    const QStringList months = fSelector->MediumMonths();
    cbxMonth->addItems(months);
    // The list is rebuilt from the medium each time. ChooseMonth decides the selection from the
    // list, the remembered month and selectRemembered.
    cbxMonth->setCurrentIndex(int(ChooseMonth(months, FParams.ReportMonth(), selectRemembered)));
}

void TframeMonthReport::ShowReportNumbers()
{
    // Both combos are emptied first, so a medium without reports keeps no numbers from the
    // previous one; the date pickers then keep their old dates.
    cbxRepFrom->clear();
    cbxRepTo->clear();
    const QStringList &reports = fSelector->ReportList();
    if (reports.isEmpty())
        return;
    dtpOd->setDate(fSelector->DateFrom());
    dtpDo->setDate(fSelector->DateTo());
    QStringList numbers;
    numbers.reserve(reports.size());
    // Both combos list the numbers in ReportList order, so a combo position is also an index into
    // ReportList, which ReadRequest relies on.
    for (const QString &entry : reports)
        numbers << ScanEntryNumber(entry);
    cbxRepFrom->addItems(numbers);
    cbxRepTo->addItems(numbers);
    // The default range is the whole medium, first report to last; with five reports, positions 0
    // and 4.
    cbxRepFrom->setCurrentIndex(0);
    cbxRepTo->setCurrentIndex(cbxRepTo->count() - 1);
}

void TframeMonthReport::StoreChoices()
{
    // Persists every choice, including the selector's device and medium texts, and writes the
    // parameters out at once. BitBtn1Click calls it before each build.
    FParams.SetReportType(ReportType());
    FParams.SetReportMode(rbShort->isChecked() ? ShortIndex : FullIndex);
    FParams.SetReportCashReg(fSelector->DeviceText());
    FParams.SetReportDiskNo(fSelector->MediumText());
    FParams.SetReportMonth(cbxMonth->currentText());
    FParams.SetReportFrom(dtpOd->date());
    FParams.SetReportTo(dtpDo->date());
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
    r.Short = rbShort->isChecked();
    // An empty month combo means FillMonths found no months on the medium; BitBtn1Click then only
    // warns.
    r.NoReportsOnMedium = cbxMonth->currentText().isEmpty();
    r.ReportEntries = fSelector->ReportList();
    // The lists' positions become report numbers here, once.
    const auto numberAt = [&r](int position) { return ScanEntryNumber(r.ReportEntries.value(position)).toInt(); };
    // The type tag is cast straight to TPeriodicType, so the button ids 0 to 2 must keep matching
    // its enumerators.
    switch (static_cast<TPeriodicType>(ReportType())) {
    case TPeriodicType::Month:
        r.Period = PeriodOfMonth(cbxMonth->currentText());
        break;
    case TPeriodicType::Dates:
        r.Period = PeriodOfDates(dtpOd->date(), dtpDo->date());
        break;
    case TPeriodicType::Reports:
        r.Period = PeriodOfReports(numberAt(cbxRepFrom->currentIndex()), numberAt(cbxRepTo->currentIndex()));
        break;
    }
    // A pointer into the selector's disk list, not a copy: the request is valid only while the
    // selector keeps that list.
    r.Labels = &fSelector->DiskList();
    r.Clock = fClock;
    return r;
}

void TframeMonthReport::BitBtn1Click()
{
    TPeriodicRequest request = ReadRequest();
    // With no reports, the engine is still called, only for its Message text. No tab is made and
    // the inputs are not locked.
    if (request.NoReportsOnMedium) {
        TMsg::Warning(BuildPeriodicReport(request).Message, this);
        return;
    }
    // Cleared first, so a build that fails, is cancelled or is interrupted leaves the export
    // disabled.
    fLastShown.reset();
    SetBuilding(true);
    // The guard re-enables the inputs on every way out, including the cancel return in the switch
    // below.
    const auto restore = qScopeGuard([this] { SetBuilding(false); });
    StoreChoices();

    // The caption names the request before anything is read: a long build shows what it builds,
    // and a failed one leaves no tab under another report's caption.
    QPointer<TReportTab> tab = pc->TargetTab(chbNewPage->isChecked(), PeriodicCaption(request));
    tab->SetTag(TagBlockMode);
    fStop = false;
    // fStop is reset before each run; Button1Click sets it while this progress callback is in use.
    const TProgressFn progress = StoppableProgress(pb, fStop, PumpEveryFiles, [this] { Button1->show(); });

    TPeriodicResult result = BuildPeriodicReport(request, progress);
    int fromMedium = 0;
    // Yes rebuilds from the current medium alone. No rebuilds across media, starting from the
    // earlier medium the engine named, under the reports folder. Any other answer returns with
    // nothing remembered for export.
    if (result.Status == TPeriodicStatus::AskEarlierMedia) {
        switch (TMsg::Confirm(result.Message, this)) {
        case QMessageBox::Yes:
            request.CurrentMediumOnly = true;
            result = BuildPeriodicReport(request, progress);
            break;
        case QMessageBox::No:
            // fromMedium stays 0 unless this path is taken, and the same value is handed to
            // ExportSourceOf below.
            fromMedium = result.EarlierMedium;
            result = BuildPeriodicReportOverMedia(request, FParams.ReportsDirectory(), fromMedium, progress);
            break;
        default:
            return;
        }
    }
    // Mixed currencies are reported as an error, yet the lines are still shown. Only a Built
    // status that was not interrupted enables the export.
    if (result.Status == TPeriodicStatus::MixedCurrencies)
        TMsg::Error(result.Message, this);
    // tab is a QPointer: if the tab was destroyed during the build, it is null here and ShowLines
    // does nothing.
    ShowLines(tab, result.Lines);
    if (result.Status == TPeriodicStatus::Built && !result.Interrupted) {
        fLastShown = ExportSourceOf(request, FParams.ReportsDirectory(), fromMedium);
        fLastPeriod = request.Period;
    }
}

void TframeMonthReport::SetBuilding(bool building)
{
    // Only "Przerwij" answers while a build runs; the rest would change what it reads.
    for (QWidget *w : std::initializer_list<QWidget *>{BitBtn1, fSelector, grpTyp, RadioGroup1, chbNewPage,
                                                        SpeedButton1, btnExport})
        w->setEnabled(!building);
    if (building)
        return;
    // Printing needs at least one tab, and export needs a completed build; the other controls are
    // simply enabled again.
    SpeedButton1->setEnabled(pc->count() > 0);
    btnExport->setEnabled(fLastShown.has_value());
    Button1->hide();
    pb->hide();
}

void TframeMonthReport::ShowLines(TReportTab *tab, const QStringList &lines)
{
    if (!tab)
        return;
    tab->SetTag(TagBlockMode);
    FillReportText(tab->Text(), lines);
}

void TframeMonthReport::btnExportClick()
{
    if (!fLastShown)
        return;
    // The file is named after the last medium of the source. The suffix is xlsx only when
    // XlsxExportAvailable() is true, csv otherwise.
    const QString name = ExportFileName(fLastShown->Device, fLastShown->Media.last().MediumText, fLastPeriod,
                                        XlsxExportAvailable() ? u"xlsx"_s : u"csv"_s);
    // The remembered folder is used only if it still exists as a directory; otherwise the home
    // folder is proposed.
    const QString folder = LastExportFolder().isEmpty() || !QFileInfo(LastExportFolder()).isDir()
        ? QDir::homePath()
        : LastExportFolder();
    const QString path = ChooseExportFile(QDir(folder).filePath(name));
    // An empty path means the dialog was cancelled, and nothing is built.
    if (path.isEmpty())
        return;
    SetBuilding(true);
    const auto restore = qScopeGuard([this] { SetBuilding(false); });
    fStop = false;
    const TProgressFn progress = StoppableProgress(pb, fStop, PumpEveryFiles, [this] { Button1->show(); });
    // The rows are built again from the remembered source rather than taken from the tab, so the
    // export can be stopped like a build.
    const TExportResult result = BuildReportExport({*fLastShown}, progress);
    if (result.Interrupted) {
        TMsg::Info(InterruptedText.toString() + u" Plik nie został zapisany."_s, this);
        return;
    }
    // The format comes from the chosen path's suffix, so a name ending in .json gives JSON even
    // though the suggested name ended in .xlsx or .csv.
    SaveWholeFile(path, ExportBytes(ExportFormOfFile(path), result));
    // Remembered only after SaveWholeFile has returned, so an interrupted export leaves the
    // proposed folder unchanged.
    LastExportFolder() = QFileInfo(path).absolutePath();
    TMsg::Info(u"Zapisano %1 (raportów dobowych: %2)."_s.arg(QDir::toNativeSeparators(path)).arg(result.Rows.size()),
               this);
}

void TframeMonthReport::Button1Click()
{
    // Only sets the flag; the running build or export sees it through the progress callback it was
    // given.
    fStop = true;
}

void TframeMonthReport::SpeedButton1Click()
{
    PrintActiveReportTab(pc, fPreview, pb, SpeedButton1, PumpEveryPrintPositions);
}

void TframeMonthReport::BitBtn2Click()
{
    ShowMediumInfo();
}
