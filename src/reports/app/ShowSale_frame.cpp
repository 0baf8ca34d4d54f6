/*
 * Screen that shows the sales recorded between two fiscal reports of one medium, optionally only
 * the reports or a range of receipts. The selector's report list feeds both report lists, whose
 * indexes match its entries. Choosing a report refills the receipt lists from the chosen report
 * files, and cbxRepFromChange keeps the From report at or before the To report. "Pokaż" checks the
 * request's size, then BuildSalesBrowse writes the text, and a scope guard puts it into a
 * block-mode tab on every exit.
 */
#include "reports/app/ShowSale_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include "reports/app/MediumSelector.h"
#include "reports/app/ReportTabs.h"
#include "reports/app/ScreenSupport.h"
#include "reports/app/WrapLayout.h"
#include "reports/engine/SalesBrowse.h"
#include "reports/engine/ScreenLimits.h"
#include "shared/ArchiveScan.h"
#include "shared/TDF_Params_class.h"
#include "shared/ui/Msg.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int PumpEveryPrintPositions = 10;
// Tags that tell cbxRepFromChange which of the two report lists the user changed.
constexpr int RepFromTag = 0;
constexpr int RepToTag = 1;
// Prefix of the labels above the receipt lists, followed by the number of the report each list
// comes from.
const QString ReportPrefix = u"RF: "_s;

// The device choice is stored under the same key as the sales search uses, and the medium under
// ReportDiskNo.
TSelectorSetup SelectorSetup()
{
    TSelectorSetup setup;
    setup.DeviceKey = &TDF_Params::SearchCashReg;
    setup.DiskKey = &TDF_Params::ReportDiskNo;
    setup.DeviceChange = TSelectorSetup::TDeviceChange::RefillMedia;
    return setup;
}

} // namespace

TframeShowSale::TframeShowSale(const TScreenContext &ctx, const IClock *clock)
    : TSelectorScreen(ctx, u"Przeglądanie sprzedaży"_s, HelpShowSale, SelectorSetup(), clock)
{
    setObjectName(u"TframeShowSale"_s);
    BuildControls();
    // Only "Nowa zakładka" is restored; the report lists come from the medium through
    // ContentsShown.
    fSelector->RestoreChoices = [this] { chbNewPage->setChecked(FParams.ReportNewPage()); };
    fSelector->ContentsShown = [this] { ShowReportLists(); };
    StartSelector([this] { SpeedButton4Click(); });
}

void TframeShowSale::BuildControls()
{
    TWrapLayout *top = BeginLayout();

    GroupBox3 = new QGroupBox(u" Raport fiskalny "_s, Body());
    GroupBox3->setObjectName(u"GroupBox3"_s);
    auto *reports = new QGridLayout(GroupBox3);
    cbxRepFrom = FixedList("cbxRepFrom", GroupBox3);
    cbxRepFrom->setProperty("Tag", RepFromTag);
    cbxRepTo = FixedList("cbxRepTo", GroupBox3);
    cbxRepTo->setProperty("Tag", RepToTag);
    reports->addWidget(CaptionLabel(u"Od numer:"_s, cbxRepFrom, GroupBox3), 0, 0);
    reports->addWidget(cbxRepFrom, 0, 1);
    reports->addWidget(CaptionLabel(u"Do numer:"_s, cbxRepTo, GroupBox3), 0, 2);
    reports->addWidget(cbxRepTo, 0, 3);
    CheckBox1 = new QCheckBox(u"Pokaż tylko raporty"_s, GroupBox3);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    reports->addWidget(CheckBox1, 1, 0, 1, 4);

    grpParagon = new QGroupBox(u" Paragony "_s, GroupBox3);
    grpParagon->setObjectName(u"grpParagon"_s);
    auto *receipts = new QGridLayout(grpParagon);
    lbFrom = new QLabel(ReportPrefix, grpParagon);
    lbFrom->setObjectName(u"lbFrom"_s);
    lbTo = new QLabel(ReportPrefix, grpParagon);
    lbTo->setObjectName(u"lbTo"_s);
    cbxParForm = FixedList("cbxParForm", grpParagon);
    cbxParTo = FixedList("cbxParTo", grpParagon);
    cbxParForm->setMinimumContentsLength(6);
    cbxParTo->setMinimumContentsLength(6);
    receipts->addWidget(lbFrom, 0, 1);
    receipts->addWidget(lbTo, 0, 3);
    receipts->addWidget(CaptionLabel(u"Od:"_s, cbxParForm, grpParagon), 1, 0);
    receipts->addWidget(cbxParForm, 1, 1);
    receipts->addWidget(CaptionLabel(u"Do:"_s, cbxParTo, grpParagon), 1, 2);
    receipts->addWidget(cbxParTo, 1, 3);
    reports->addWidget(grpParagon, 2, 0, 1, 4);
    reports->setRowStretch(3, 1);
    top->addWidget(GroupBox3, 0, Qt::AlignTop);

    auto *actions = new QVBoxLayout;
    actions->addWidget(CreateShowButton(u"SearchDetail"_s));
    actions->addWidget(CreatePrintButton());
    actions->addWidget(CreateNewPageBox());
    actions->addWidget(CreateStopButton());
    actions->addStretch(1);
    top->addLayout(actions);
    top->addStretch(1);
    EndLayout();

    for (QComboBox *box : {cbxRepFrom, cbxRepTo})
        connect(box, &QComboBox::activated, this, [this, box] { RunGuarded([this, box] { cbxRepFromChange(box); }, this); });
    connect(CheckBox1, &QCheckBox::clicked, this, &TframeShowSale::CheckBox1Click);
}

void TframeShowSale::ShowReportLists()
{
    cbxRepFrom->clear();
    cbxRepTo->clear();
    const QStringList &reports = fSelector->ReportList();
    // An empty medium leaves all four lists empty, so BitBtn1Click finds no report and does
    // nothing.
    if (reports.isEmpty()) {
        cbxParForm->clear();
        cbxParTo->clear();
        return;
    }
    QStringList numbers;
    numbers.reserve(reports.size());
    for (const QString &entry : reports)
        numbers << ScanEntryNumber(entry);
    // Entry i of the report list is item i of both boxes; FillReceiptLists relies on this to find
    // a report's file.
    cbxRepFrom->addItems(numbers);
    cbxRepTo->addItems(numbers);
    // Both lists default to the last report, so both receipt lists come from one file.
    cbxRepFrom->setCurrentIndex(cbxRepFrom->count() - 1);
    cbxRepTo->setCurrentIndex(cbxRepTo->count() - 1);
    FillReceiptLists();
}

void TframeShowSale::FillReceiptLists()
{
    cbxParForm->clear();
    cbxParTo->clear();
    const QStringList &reports = fSelector->ReportList();
    // QStringList::value gives an empty string for an index out of range.
    const auto path = [&reports](int ix) { return ScanEntryPath(reports.value(ix)); };
    if (cbxRepFrom->currentIndex() >= 0)
        cbxParForm->addItems(ReceiptNumberChoices(path(cbxRepFrom->currentIndex())));
    // For the same report, the From choices are copied instead of reading the file again.
    if (cbxRepTo->currentIndex() == cbxRepFrom->currentIndex()) {
        for (int i = 0; i < cbxParForm->count(); ++i)
            cbxParTo->addItem(cbxParForm->itemText(i));
    } else if (cbxRepTo->currentIndex() >= 0) {
        cbxParTo->addItems(ReceiptNumberChoices(path(cbxRepTo->currentIndex())));
    }
    if (cbxParForm->count() > 0)
        cbxParForm->setCurrentIndex(0);
    // The To receipt defaults to the last one; on an empty list the index becomes -1.
    cbxParTo->setCurrentIndex(cbxParTo->count() - 1);
    lbFrom->setText(ReportPrefix + cbxRepFrom->currentText());
    lbTo->setText(ReportPrefix + cbxRepTo->currentText());
}

void TframeShowSale::cbxRepFromChange(QComboBox *from)
{
    // Keeps From at or before To: with From 3 and To 5, picking To 2 moves From to 2, and picking
    // From 6 moves To to 6.
    if (from->property("Tag").toInt() != RepFromTag) {
        if (cbxRepTo->currentIndex() < cbxRepFrom->currentIndex())
            cbxRepFrom->setCurrentIndex(cbxRepTo->currentIndex());
    } else if (cbxRepTo->currentIndex() < cbxRepFrom->currentIndex()) {
        cbxRepTo->setCurrentIndex(cbxRepFrom->currentIndex());
    }
    FillReceiptLists();
}

void TframeShowSale::CheckBox1Click()
{
    // With "Pokaż tylko raporty" checked, the receipt group and each of its children are disabled.
    const bool receipts = !CheckBox1->isChecked();
    grpParagon->setEnabled(receipts);
    for (QWidget *w : grpParagon->findChildren<QWidget *>())
        w->setEnabled(receipts);
}

void TframeShowSale::BitBtn1Click()
{
    // With an empty medium there is nothing to show and nothing to say.
    if (cbxRepFrom->currentIndex() < 0 || cbxRepTo->currentIndex() < 0)
        return;
    TSalesBrowseRequest request;
    request.ReportEntries = fSelector->ReportList();
    request.FromIndex = cbxRepFrom->currentIndex();
    request.ToIndex = cbxRepTo->currentIndex();
    request.ReportsOnly = CheckBox1->isChecked();
    request.ReceiptFrom = cbxParForm->currentText();
    request.ReceiptTo = cbxParTo->currentText();
    // The size is checked before any tab is taken or cleared.
    RequireScreenBrowseSize(SalesBrowseBytes(request));

    // QPointer lets the guard see whether the tab was closed during the build.
    QPointer<TReportTab> tab = pc->TargetTab(chbNewPage->isChecked(), SalesBrowseCaption(request));
    tab->SetTag(TagBlockMode);
    tab->Text()->clear();
    SetBuilding(true, {GroupBox3});
    bool stopped = false;
    QStringList lines;
    // A file that cannot be read ends the text, and so does "Przerwij"; what was read before is shown.
    const auto show = qScopeGuard([this, &tab, &lines, &stopped] {
        SetBuilding(false, {GroupBox3});
        if (stopped)
            lines << QString() << InterruptedText.toString();
        if (tab) {
            SpeedButton1->setEnabled(true);
            FillReportText(tab->Text(), lines);
        }
    });
    // The lines read so far stay in lines, so the guard shows them whichever way the build ends.
    BuildSalesBrowse(request, lines, StopProgress(stopped));
}

void TframeShowSale::SpeedButton4Click()
{
    // Shows the selected medium's information in the target tab, in line mode.
    ShowMediumInfo();
}

void TframeShowSale::SpeedButton1Click()
{
    // lineModeOnly is left false, so the block-mode Tag set by BitBtn1Click decides the layout.
    PrintActiveReportTab(pc, fPreview, nullptr, SpeedButton1, PumpEveryPrintPositions);
}
