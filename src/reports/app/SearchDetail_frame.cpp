/*
 * Screen that searches one medium's sales over a period by item name, by PTU letter, by PTU rate,
 * or by a name combined with either, and writes the result into a report tab. The five mode
 * buttons store their id in RadioGroup1's "Tag". Mode reads that Tag, and RadioGroup1Click turns
 * it into which inputs are enabled. The selector drives the screen through two callbacks:
 * RestoreChoices loads the stored criteria, and ContentsShown copies the medium's period into the
 * date pickers. "Pokaż" stores the criteria, builds a TSalesSearchRequest for RunSalesSearch, and
 * a scope guard then fills the tab's text and receipt list; moving to a row of that list replaces
 * the text with that receipt.
 */
#include "reports/app/SearchDetail_frame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "reports/app/MediumSelector.h"
#include "reports/app/ReportTabs.h"
#include "reports/app/ScreenSupport.h"
#include "reports/app/WrapLayout.h"
#include "reports/engine/Receipts.h"
#include "reports/engine/ScreenLimits.h"
#include "reports/engine/SearchRun.h"
#include "shared/TDF_Params_class.h"
#include "shared/ui/Msg.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Passed to PrintActiveReportTab as `every`, so the window repaints after each 10 layout positions
// while printing.
constexpr int PumpEveryPrintPositions = 10;
constexpr int ResultListWidth = 150;
constexpr int ResultListRightMargin = 5;
// The number of search modes: the mode buttons get ids 0..4, and a stored mode outside that range
// falls back to 0.
constexpr int ModeCount = 5;
// Caption of a new result tab until a search that reads at least one file renames it.
const QString NewTabCaption = u"Test..."_s;
const QString ResultListName = u"ResultList"_s;
// The row of the receipt list whose receipt the text shows; -1 when it shows none.
const char *const ShownRowProperty = "shownRow";
const QString NameHint = u"Wg nazwy towaru w bazie towarowej drukarki"_s;
// Item role that holds a receipt's whole list entry, while the item text shows only the entry's
// first '|' field.
constexpr int EntryRole = Qt::UserRole;

// The selector's device and medium choices are stored under the SearchCashReg and SearchDiskNo
// parameters.
TSelectorSetup SelectorSetup()
{
    TSelectorSetup setup;
    setup.DeviceKey = &TDF_Params::SearchCashReg;
    setup.DiskKey = &TDF_Params::SearchDiskNo;
    setup.DiscChange = TSelectorSetup::TDiscChange::Always;
    return setup;
}

// The modes that search by item name: 0 (name only), 3 (name and PTU letter) and 4 (name and PTU
// rate).
bool NameMode(int m)
{
    return m == 0 || m == 3 || m == 4;
}

} // namespace

// BuildControls runs first because the callbacks and RestoreCriteria use the controls it makes.
// The selector callbacks are set before StartSelector fills the selector.
TframeSearchDetail::TframeSearchDetail(const TScreenContext &ctx, const IClock *clock)
    : TSelectorScreen(ctx, u"Wyszukiwanie sprzedaży"_s, HelpSearchDetail, SelectorSetup(), clock)
{
    setObjectName(u"TframeSearchDetail"_s);
    BuildControls();
    lbNazwa->clear();
    fSelector->RestoreChoices = [this] { RestoreCriteria(); };
    fSelector->ContentsShown = [this] { ShowPeriod(); };
    StartSelector([this] { SpeedButton4Click(); });
}

void TframeSearchDetail::BuildControls()
{
    TWrapLayout *top = BeginLayout();

    RadioGroup1 = new QGroupBox(u" Wyszukaj "_s, Body());
    RadioGroup1->setObjectName(u"RadioGroup1"_s);
    auto *search = new QGridLayout(RadioGroup1);
    fModes = new QButtonGroup(RadioGroup1);
    const QString captions[ModeCount] = {u"wg nazwy towaru"_s, u"wg symbolu stawki PTU (A..G)"_s,
                                         u"wg stawki PTU (%)"_s, u"wg nazwy towaru i symbolu PTU (A..G)"_s,
                                         u"wg nazwy towaru i stawki PTU (%)"_s};
    // Each button's id equals its index in captions, and that id is the mode that Mode returns and
    // BitBtn1Click casts to TSearchMode, so this order must follow that enum.
    for (int tag = 0; tag < ModeCount; ++tag) {
        auto *r = new QRadioButton(captions[tag], RadioGroup1);
        r->setObjectName(u"RadioButton%1"_s.arg(tag + 1));
        fModes->addButton(r, tag);
        search->addWidget(r, tag, 0);
    }
    edName = new QLineEdit(RadioGroup1);
    edName->setObjectName(u"edName"_s);
    lbNazwa = new QLabel(RadioGroup1);
    lbNazwa->setObjectName(u"lbNazwa"_s);
    lbNazwa->setToolTip(u"Nazwa towaru w bazie towarowej drukarki"_s);
    QFont bold = lbNazwa->font();
    bold.setBold(true);
    lbNazwa->setFont(bold);
    chxNazwaDF = new QCheckBox(u"Wg nazwy drukarkowej"_s, RadioGroup1);
    chxNazwaDF->setObjectName(u"chxNazwaDF"_s);
    chxNazwaDF->setToolTip(NameHint);
    chbFullText = new QCheckBox(u"Cały wyraz"_s, RadioGroup1);
    chbFullText->setObjectName(u"chbFullText"_s);
    chbFullText->setToolTip(NameHint);
    cbxPTU = FixedList("cbxPTU", RadioGroup1);
    for (char16_t letter = u'A'; letter <= u'G'; ++letter)
        cbxPTU->addItem(QString(QChar(letter)));
    cbxPTU->setCurrentIndex(0);
    edPTU = new QLineEdit(u"22"_s, RadioGroup1);
    edPTU->setObjectName(u"edPTU"_s);
    edPTU->setAlignment(Qt::AlignCenter);
    // Wide enough for nine digits in the current font.
    edPTU->setMaximumWidth(fontMetrics().horizontalAdvance(u"000000000"_s));
    // Digits and the decimal separator only.
    const QString separator = QRegularExpression::escape(QLocale().decimalPoint());
    // The separator is escaped so that the locale's character is taken literally inside the class;
    // with ',' as separator, "22,5" is accepted and "22%" is refused.
    edPTU->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9"_s + separator + u"]*"_s), edPTU));
    auto *names = new QGridLayout;
    names->addWidget(CaptionLabel(u"Nazwa:"_s, edName, RadioGroup1), 0, 0);
    names->addWidget(edName, 0, 1, 1, 2);
    names->addWidget(lbNazwa, 1, 1, 1, 2);
    names->addWidget(chxNazwaDF, 2, 1);
    names->addWidget(chbFullText, 2, 2);
    names->addWidget(CaptionLabel(u"Symbol PTU:"_s, cbxPTU, RadioGroup1), 3, 0);
    names->addWidget(cbxPTU, 3, 1, Qt::AlignLeft);
    names->addWidget(CaptionLabel(u"Stawka PTU (%):"_s, edPTU, RadioGroup1), 4, 0);
    names->addWidget(edPTU, 4, 1, Qt::AlignLeft);
    names->setColumnStretch(2, 1);
    // The name and PTU inputs span all five mode rows in the second column, beside the buttons.
    search->addLayout(names, 0, 1, ModeCount, 1);
    search->setColumnStretch(1, 1);
    top->addWidget(RadioGroup1, 1, Qt::AlignTop);

    auto *right = new QVBoxLayout;
    GroupBox3 = new QGroupBox(u" Okres "_s, Body());
    GroupBox3->setObjectName(u"GroupBox3"_s);
    auto *period = new QGridLayout(GroupBox3);
    dtpOd = DatePicker("dtpOd", GroupBox3);
    dtpDo = DatePicker("dtpDo", GroupBox3);
    period->addWidget(CaptionLabel(u"od"_s, dtpOd, GroupBox3), 0, 0);
    period->addWidget(dtpOd, 0, 1);
    period->addWidget(CaptionLabel(u"do"_s, dtpDo, GroupBox3), 1, 0);
    period->addWidget(dtpDo, 1, 1);
    right->addWidget(GroupBox3);
    chbParagon = new QCheckBox(u"Pokaż paragon"_s, Body());
    chbParagon->setObjectName(u"chbParagon"_s);
    right->addWidget(chbParagon);
    right->addWidget(CreateNewPageBox());
    right->addWidget(CreateShowButton(u"SearchDetail"_s));
    right->addWidget(CreatePrintButton());
    right->addWidget(CreateStopButton());
    right->addStretch(1);
    top->addLayout(right);
    EndLayout();

    // A click sets the Tag before calling RadioGroup1Click, because Mode reads the mode from the
    // Tag, not from the button group.
    connect(fModes, &QButtonGroup::idClicked, this, [this](int tag) {
        RadioGroup1->setProperty("Tag", tag);
        RadioGroup1Click();
    });
    // lbNazwa follows each edit of the name as NormalizePrinterName renders it.
    connect(edName, &QLineEdit::textChanged, this, [this](const QString &text) { lbNazwa->setText(NormalizePrinterName(text)); });
}

// Loads the stored criteria into the controls; the selector runs it through RestoreChoices.
void TframeSearchDetail::RestoreCriteria()
{
    // A stored date that is not one keeps the picker's date rather than failing the screen.
    const QDate from = FParams.SearchFrom();
    const QDate to = FParams.SearchTo();
    if (from.isValid())
        dtpOd->setDate(from);
    if (to.isValid())
        dtpDo->setDate(to);
    chbNewPage->setChecked(FParams.SearchNewPage());
    int mode = FParams.SearchBy();
    // A stored mode outside 0..4 would make fModes->button return null, so it falls back to name
    // search.
    if (mode < 0 || mode >= ModeCount)
        mode = 0;
    // Checking a button from code emits no idClicked, so the Tag is set here directly.
    RadioGroup1->setProperty("Tag", mode);
    fModes->button(mode)->setChecked(true);
    edName->setText(FParams.SearchStock());
    chxNazwaDF->setChecked(FParams.SearchByCashName());
    // findText gives -1 for a stored symbol outside A..G, which leaves the list with no current
    // entry.
    cbxPTU->setCurrentIndex(cbxPTU->findText(FParams.SearchStPTU()));
    edPTU->setText(FParams.SearchPTU());
    chbParagon->setChecked(FParams.SearchShowParagon());
    // Applies the restored mode's enabled states.
    RadioGroup1Click();
}

void TframeSearchDetail::ShowPeriod()
{
    // With no reports on the medium the pickers keep their dates; otherwise they take the
    // selector's DateFrom and DateTo.
    if (fSelector->ReportList().isEmpty())
        return;
    dtpOd->setDate(fSelector->DateFrom());
    dtpDo->setDate(fSelector->DateTo());
}

int TframeSearchDetail::Mode() const
{
    return RadioGroup1->property("Tag").toInt();
}

void TframeSearchDetail::RadioGroup1Click()
{
    // For example, mode 3 enables the name controls and cbxPTU and disables edPTU, while mode 2
    // enables only edPTU.
    const int m = Mode();
    for (QWidget *w : std::initializer_list<QWidget *>{lbNazwa, edName, chxNazwaDF})
        w->setEnabled(NameMode(m));
    cbxPTU->setEnabled(m == 1 || m == 3);
    edPTU->setEnabled(m == 2 || m == 4);
}

// Saves the selector's device and medium and the criteria, then writes the parameters.
// BitBtn1Click calls it before searching, so the criteria are kept however the search ends.
void TframeSearchDetail::StoreCriteria()
{
    FParams.SetSearchCashReg(fSelector->DeviceText());
    FParams.SetSearchDiskNo(fSelector->MediumText());
    FParams.SetSearchFrom(dtpOd->date());
    FParams.SetSearchTo(dtpDo->date());
    FParams.SetSearchNewPage(chbNewPage->isChecked());
    FParams.SetSearchPTU(edPTU->text());
    FParams.SetSearchStPTU(cbxPTU->currentText());
    FParams.SetSearchStock(edName->text());
    FParams.SetSearchBy(Mode());
    FParams.SetSearchByCashName(chxNazwaDF->isChecked());
    FParams.SetSearchShowParagon(chbParagon->isChecked());
    FParams.WriteParams();
}

QListWidget *TframeSearchDetail::ResultList(const TReportTab *tab)
{
    // Finds the list by its object name; returns null for a null tab or for a tab made without a
    // list.
    return tab ? tab->findChild<QListWidget *>(ResultListName) : nullptr;
}

TReportTab *TframeSearchDetail::TargetTab()
{
    // Without "Nowa zakładka" the active tab is reused as it is, with whatever side list it has.
    if (!chbNewPage->isChecked() && pc->count() > 0)
        return pc->ActiveTab();
    // A new tab starts in line mode, with its receipt list hidden and no receipt shown (-1).
    TReportTab *tab = pc->AddReportTab(NewTabCaption, {}, TagLineMode);
    auto *list = new QListWidget;
    list->setObjectName(ResultListName);
    list->setFixedWidth(ResultListWidth);
    list->setContentsMargins(0, 0, ResultListRightMargin, 0);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setTextElideMode(Qt::ElideRight);
    list->setUniformItemSizes(true);
    list->setProperty(ShownRowProperty, -1);
    list->hide();
    tab->SetSidePanel(list);
    // The receipt follows the current row, moved by the mouse or the keyboard; a click on the
    // current row shows its receipt when the text holds something else.
    const auto show = [this, list] { RunGuarded([this, list] { ResultListClick(list); }, this); };
    connect(list, &QListWidget::currentRowChanged, this, show);
    connect(list, &QListWidget::itemClicked, this, show);
    return tab;
}

void TframeSearchDetail::BitBtn1Click()
{
    // With no medium (an empty archive) there is nothing to search.
    if (!fSelector->HasMedium())
        return;
    // QPointer lets the guard below notice a tab closed during the search.
    QPointer<TReportTab> tab = TargetTab();
    SpeedButton1->setEnabled(true);
    QPointer<QListWidget> list = ResultList(tab);
    if (list) {
        // Signals are blocked so that clearing the list does not run ResultListClick.
        const QSignalBlocker quiet(list);
        list->setVisible(chbParagon->isChecked());
        list->clear();
        list->setProperty(ShownRowProperty, -1);
    }
    StoreCriteria();

    TSalesSearchRequest r;
    r.MediumFolder = fSelector->MediumFolder();
    r.MediumText = fSelector->MediumText();
    // The selector's own disk list is passed by pointer, so it must stay alive until
    // RunSalesSearch returns.
    r.Labels = &fSelector->DiskList();
    r.Mode = static_cast<TSearchMode>(Mode());
    r.Name = edName->text();
    r.ByPrinterName = chxNazwaDF->isChecked();
    r.WholeName = chbFullText->isChecked();
    r.Symbol = cbxPTU->currentText();
    r.Rate = edPTU->text();
    r.Period = PeriodOfDates(dtpOd->date(), dtpDo->date());
    r.ShowReceipts = chbParagon->isChecked();

    TSearchOutput out;
    // The title goes into the search and comes back in out.Title; FTitle keeps it for
    // ResultListClick, which passes it to ShowReceipt.
    out.Title = FTitle;
    QString caption;
    // Disables the selector, the buttons, the tabs and this screen's groups until the guard
    // re-enables them.
    SetBuilding(true, {RadioGroup1, GroupBox3, chbParagon});
    bool stopped = false;
    // What was written stays in the tab, also when a file cannot be read or "Przerwij" was pressed.
    const auto show = qScopeGuard([&] {
        SetBuilding(false, {RadioGroup1, GroupBox3, chbParagon});
        FTitle = out.Title;
        if (stopped)
            out.Result << QString() << InterruptedText.toString();
        if (!tab)
            return;
        // The tab takes the search's caption only when at least one file was searched; caption
        // stays empty until RunSalesSearch returns.
        if (out.FilesSearched > 0)
            pc->setTabText(pc->indexOf(tab), caption);
        FillReportText(tab->Text(), out.Result);
        // Signals stay blocked while items are added and row 0 is made current, so the result text
        // is not replaced by a receipt here.
        if (list && out.ReceiptListShown) {
            const QSignalBlocker quiet(list);
            for (const QString &entry : std::as_const(out.Receipts)) {
                // An entry "x|y" is listed as "x"; the whole entry is kept under EntryRole for
                // ShowReceipt.
                auto *item = new QListWidgetItem(entry.section(u'|', 0, 0), list);
                item->setData(EntryRole, entry);
            }
            // The result text opens with the first receipt.
            if (list->count() > 0) {
                list->setCurrentRow(0);
                // With 0, a later click on row 0 does not load that receipt again; with -1, the
                // first such click loads it.
                list->setProperty(ShownRowProperty, r.ShowFirstReceipt ? 0 : -1);
            }
        }
    });
    // A result larger than a tab can show is dropped with a message, not shown in part.
    qint64 chars = 0;
    qsizetype counted = 0;
    // Called with the result so far. counted holds the index of the first line not yet measured,
    // so each call measures only new lines, each with one extra character for its line break:
    // lines "ab" then "cde" add 3 + 4 = 7.
    const auto bounded = [&chars, &counted](const QString &, const TReportText &, TSearchOutput &o) {
        for (; counted < o.Result.size(); ++counted)
            chars += o.Result.at(counted).size() + 1;
        // Over the limit, the text is emptied before RequireScreenResultSize reports the size.
        if (chars > ScreenTextLimit) {
            o.Result.clear();
            RequireScreenResultSize(chars);
        }
    };
    // StopProgress resets both stop flags and sets stopped if "Przerwij" ends the run; the guard
    // reads stopped afterwards.
    caption = RunSalesSearch(r, out, StopProgress(stopped), bounded);
}

void TframeSearchDetail::ResultListClick(QListWidget *list)
{
    const QListWidgetItem *item = list->currentItem();
    TReportTab *tab = pc->ActiveTab();
    // Does nothing when the list has no current row, when there is no tab, or when the row's
    // receipt is already in the text.
    if (!item || !tab || list->property(ShownRowProperty).toInt() == list->currentRow())
        return;
    // Replaces the text with the receipt built from the row's entry and the last search's title,
    // then records that row as shown.
    tab->Text()->SetLines(ShowReceipt(item->data(EntryRole).toString(), FTitle));
    list->setProperty(ShownRowProperty, list->currentRow());
}

void TframeSearchDetail::SpeedButton4Click()
{
    if (!fSelector->HasMedium())
        return;
    // TargetTab gives a new tab its receipt list, which is hidden because the text is medium
    // information, not a search result.
    TReportTab *tab = TargetTab();
    if (QListWidget *list = ResultList(tab))
        list->hide();
    pc->setTabText(pc->indexOf(tab), MediumInfoCaption());
    SpeedButton1->setEnabled(true);
    tab->Text()->SetLines(fSelector->MediumInfoLines());
}

void TframeSearchDetail::SpeedButton1Click()
{
    // Always laid out line by line, whatever the tab's Tag, and without a progress bar.
    PrintActiveReportTab(pc, fPreview, nullptr, SpeedButton1, PumpEveryPrintPositions, true);
}
