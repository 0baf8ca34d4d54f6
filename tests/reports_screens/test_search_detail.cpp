/*
 * Tests the sales search frame by setting criteria as a user would and checking what it shows. For
 * each mode the tab caption and text are checked, the text against a direct RunSalesSearch call
 * given the same request, along with the criteria written to settings. Further tests cover the
 * receipt list that appears when receipts are searched, the no-sales message, restoring a
 * printer's stored criteria when the device changes, and how the criteria controls enable and
 * filter input by mode. Search is the one way a search is run; Shown reads the active tab's lines;
 * Period formats the first medium's dates as the frame captions them.
 */
#include "ScreensFixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "reports/app/MediumSelector.h"
#include "reports/app/ReportTabs.h"
#include "reports/app/SearchDetail_frame.h"
#include "reports/engine/SearchRun.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString NoSales = u"Brak sprzedaży wg wybranych kryteriów"_s;

class SearchDetailTest : public ScreensFixture
{
protected:
    // Each test starts with one sample printer; fArchive keeps its media for dates and device
    // numbers.
    void SetUp() override { fArchive = AddPrinter(1, 3, 19); }

    // A fresh frame over the fixture's context and clock; each test owns its frame.
    std::unique_ptr<TframeSearchDetail> Open() { return std::make_unique<TframeSearchDetail>(Context(), &Clock()); }

    // Sets the criteria as a user would and presses "Pokaż".
    static void Search(TframeSearchDetail &s, int mode, const QString &name, const QString &symbol,
                       const QString &rate, bool receipts = false)
    {
        // Modes count from zero and the radio buttons from one, so mode 0 clicks RadioButton1.
        Find<QRadioButton>(&s, u"RadioButton%1"_s.arg(mode + 1))->click();
        Find<QLineEdit>(&s, u"edName"_s)->setText(name);
        Find<QComboBox>(&s, u"cbxPTU"_s)->setCurrentText(symbol);
        Find<QLineEdit>(&s, u"edPTU"_s)->setText(rate);
        Find<QCheckBox>(&s, u"chbParagon"_s)->setChecked(receipts);
        // The tests read the result straight after this click, so the search has finished by the
        // time it returns.
        Find<QPushButton>(&s, u"BitBtn1"_s)->click();
    }

    // Assumes a search has made an active tab.
    static QStringList Shown(const TframeSearchDetail &s) { return s.Tabs()->ActiveTab()->Text()->Lines(); }
    QString Period() const
    {
        const TSampleMedium &m = fArchive.Media.first();
        // The caption's period: "od", the first medium's start date, "do", its end date, each as
        // day-month-year.
        return u"od "_s + m.DateFrom.toString(u"dd-MM-yyyy"_s) + u" do "_s + m.DateTo.toString(u"dd-MM-yyyy"_s);
    }

    TSampleArchive fArchive;
};

// One row per search mode: the criteria entered and the caption the tab must get.
struct TModeCase
{
    int Mode;
    const char16_t *Name, *Symbol, *Rate;
    const char16_t *Caption;    // with %1 for the period
};

class SearchModeTest : public SearchDetailTest, public ::testing::WithParamInterface<TModeCase>
{
};

TEST_P(SearchModeTest, FindsSalesAndCaptionsTheTab)
{
    const TModeCase &c = GetParam();
    auto s = Open();
    Search(*s, c.Mode, QString::fromUtf16(c.Name), QString::fromUtf16(c.Symbol), QString::fromUtf16(c.Rate));
    // One search with a fresh frame makes exactly one tab.
    ASSERT_EQ(s->Tabs()->count(), 1);
    EXPECT_EQ(s->Tabs()->tabText(0), QString::fromUtf16(c.Caption).arg(Period()));
    const QStringList shown = Shown(*s);
    EXPECT_FALSE(shown.filter(u"Nr rap."_s).isEmpty());
    EXPECT_NE(shown.last(), NoSales);

    // Rebuilds the request from the selector and the criteria and runs the engine directly; the
    // tab must show exactly its result.
    TSalesSearchRequest r;
    r.MediumFolder = s->Selector()->MediumFolder();
    r.MediumText = s->Selector()->MediumText();
    r.Labels = &s->Selector()->DiskList();
    r.Mode = static_cast<TSearchMode>(c.Mode);
    r.Name = QString::fromUtf16(c.Name);
    r.Symbol = QString::fromUtf16(c.Symbol);
    r.Rate = QString::fromUtf16(c.Rate);
    // The frame's default dates are the first medium's range, so the direct request uses that
    // period too.
    r.Period = PeriodOfDates(fArchive.Media.first().DateFrom, fArchive.Media.first().DateTo);
    TSearchOutput out;
    RunSalesSearch(r, out);
    EXPECT_EQ(shown, out.Result);

    // A search stores its mode and name under the "Options/Search sales" keys.
    const auto stored = StoredSettings();
    EXPECT_EQ(stored->value(u"Options/Search sales/Search by"_s).toInt(), c.Mode);
    EXPECT_EQ(stored->value(u"Options/Search sales/Stock name"_s).toString(), QString::fromUtf16(c.Name));
}

// Modes 0, 3 and 4 caption the tab by the name alone; mode 1 by the symbol and mode 2 by the rate
// with a percent sign, each followed by the period. Tests are named Mode0 to Mode4.
INSTANTIATE_TEST_SUITE_P(
    Modes, SearchModeTest,
    ::testing::Values(TModeCase{0, u"a", u"A", u"23", u"a"}, TModeCase{1, u"", u"A", u"23", u"A %1"},
                      TModeCase{2, u"", u"A", u"23", u"23% %1"}, TModeCase{3, u"a", u"C", u"23", u"a"},
                      TModeCase{4, u"a", u"A", u"5", u"a"}),
    [](const auto &info) { return "Mode" + std::to_string(info.param.Mode); });

// One row per captioning case; in every row the final search finds no sale.
struct TCaptionCase
{
    const char *Title;
    int Mode;
    const char16_t *Name;
    bool PeriodHoldsFiles;
    bool ReuseTab;              // a first search for "a" made the tab; "Nowa zakładka" unticked
    const char16_t *Caption;
};

class SearchCaptionTest : public SearchDetailTest, public ::testing::WithParamInterface<TCaptionCase>
{
};

// A period with report files captions the tab as the mode says, an empty name included; one
// without files leaves the caption as it was.
TEST_P(SearchCaptionTest, CaptionsTheTabOnlyWhenFilesWereSearched)
{
    const TCaptionCase &c = GetParam();
    auto s = Open();
    auto *newTab = Find<QCheckBox>(s.get(), u"chbNewPage"_s);
    // Ticked so that the first search makes a tab; unticking it afterwards makes the second search
    // reuse that tab, keeping the count at one.
    newTab->setChecked(true);
    if (c.ReuseTab) {
        Search(*s, 0, u"a"_s, u"A"_s, u"23"_s);
        newTab->setChecked(false);
    }
    if (!c.PeriodHoldsFiles) {
        // Moves both dates into a month the sample archive's files do not cover.
        Find<QDateEdit>(s.get(), u"dtpOd"_s)->setDate(QDate(2031, 1, 1));
        Find<QDateEdit>(s.get(), u"dtpDo"_s)->setDate(QDate(2031, 1, 31));
    }
    Search(*s, c.Mode, QString::fromUtf16(c.Name), u"A"_s, u"23"_s);
    ASSERT_EQ(s->Tabs()->count(), 1);
    EXPECT_EQ(s->Tabs()->tabText(0), QString::fromUtf16(c.Caption));
    // Every case finds nothing, so the tab ends with a blank line and the no-sales message.
    EXPECT_EQ(Shown(*s).mid(Shown(*s).size() - 2), (QStringList{QString(), NoSales}));
}

// Each case is named by its Title.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchCaptionTest,
    ::testing::Values(TCaptionCase{"EmptyName", 0, u"", true, false, u""},
                      TCaptionCase{"BlankName", 0, u"   ", true, false, u""},
                      TCaptionCase{"EmptyNameWithSymbol", 3, u"", true, false, u""},
                      TCaptionCase{"EmptyNameReusedTab", 0, u"", true, true, u""},
                      TCaptionCase{"NoFilesNewTab", 0, u"", false, false, u"Test..."},
                      TCaptionCase{"NoFilesReusedTab", 0, u"zzz", false, true, u"a"}),
    [](const auto &info) { return std::string(info.param.Title); });

TEST_F(SearchDetailTest, ReceiptListShowsTheFirstReceiptAndAClickShowsAnother)
{
    auto s = Open();
    // Mode 1 with receipts ticked, so the result tab carries a receipt list.
    Search(*s, 1, {}, u"A"_s, {}, true);
    QListWidget *list = TframeSearchDetail::ResultList(s->Tabs()->ActiveTab());
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isHidden());
    ASSERT_GE(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 0);
    // List items show no pipe characters.
    EXPECT_FALSE(list->item(0)->text().contains(u'|'));
    const QStringList first = Shown(*s);
    // The first blank line ends the title block; its index is the number of title lines, which
    // must be positive.
    const qsizetype titleLines = first.indexOf(QString());
    ASSERT_GT(titleLines, 0);

    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    const QStringList other = Shown(*s);
    EXPECT_NE(other, first);
    // Clicking another receipt changes only the body: the title lines and the blank after them
    // stay.
    EXPECT_EQ(other.mid(0, titleLines + 1), first.mid(0, titleLines + 1));
    // The part of the clicked item before its first slash must appear in the text now shown.
    EXPECT_TRUE(other.join(u'\n').contains(list->item(1)->text().section(u'/', 0, 0)));
}

TEST_F(SearchDetailTest, ReceiptListFollowsTheKeyboard)
{
    auto s = Open();
    Search(*s, 1, {}, u"A"_s, {}, true);
    QListWidget *list = TframeSearchDetail::ResultList(s->Tabs()->ActiveTab());
    ASSERT_NE(list, nullptr);
    // Three rows at least, so that PageUp from the last row has somewhere to go.
    ASSERT_GE(list->count(), 3);
    const QStringList first = Shown(*s);
    // A row counts as shown when it is current and the text holds its item's part before the
    // slash.
    const auto showsRow = [&](int row) {
        return list->currentRow() == row && Shown(*s).join(u'\n').contains(list->item(row)->text().section(u'/', 0, 0));
    };

    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_TRUE(showsRow(1));
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_TRUE(showsRow(list->count() - 1));
    QTest::keyClick(list, Qt::Key_PageUp);
    // How far PageUp moves depends on the viewport height, so only that it moved up and that text
    // and row agree are checked.
    EXPECT_LT(list->currentRow(), list->count() - 1);
    EXPECT_TRUE(showsRow(list->currentRow()));
    QTest::keyClick(list, Qt::Key_Home);
    // Home brings back exactly the text shown when the search ended.
    EXPECT_EQ(Shown(*s), first);
}

TEST_F(SearchDetailTest, SearchWithoutMatchesSaysSoInBothModes)
{
    auto s = Open();
    Search(*s, 0, u"NIEMA TAKIEGO TOWARU"_s, u"A"_s, {});
    // Without receipts the headings stay and the tab ends with a blank line and the no-sales
    // message.
    EXPECT_EQ(Shown(*s).mid(Shown(*s).size() - 2), (QStringList{QString(), NoSales}));
    Search(*s, 0, u"NIEMA TAKIEGO TOWARU"_s, u"A"_s, {}, true);
    // With receipts the tab holds only the blank line and the message; with a new tab left
    // unticked, the second search reuses the first tab.
    EXPECT_EQ(Shown(*s), (QStringList{QString(), NoSales}));
    EXPECT_EQ(s->Tabs()->count(), 1);
}

TEST_F(SearchDetailTest, ChangingPrinterRestoresTheStoredCriteria)
{
    // A second printer, so there is another device to switch to.
    const TSampleArchive other = AddPrinter(1, 2, 29);
    auto s = Open();
    auto *devices = Find<QComboBox>(s.get(), u"cbxFiscalDevice"_s);
    Search(*s, 3, u"Kawa"_s, u"C"_s, u"8"_s);
    // The device the stored search ran on.
    const QString searched = devices->currentText();

    // These changes are never searched, so they are not stored and must be overwritten on the
    // switch.
    Find<QRadioButton>(s.get(), u"RadioButton2"_s)->click();
    Find<QLineEdit>(s.get(), u"edName"_s)->setText(u"niezapisane"_s);
    Find<QComboBox>(s.get(), u"cbxPTU"_s)->setCurrentText(u"G"_s);
    // Picks whichever of the two devices is not the one searched.
    Choose(devices, searched == other.Media.first().UniqueNumber ? fArchive.Media.first().UniqueNumber
                                                                 : other.Media.first().UniqueNumber);

    // Switching to the other device and back restores the last search: mode 3 is RadioButton4,
    // which enables the name and disables the rate.
    EXPECT_TRUE(Find<QRadioButton>(s.get(), u"RadioButton4"_s)->isChecked());
    EXPECT_EQ(Find<QLineEdit>(s.get(), u"edName"_s)->text(), u"Kawa"_s);
    // lbNazwa shows the name upper-cased.
    EXPECT_EQ(Find<QLabel>(s.get(), u"lbNazwa"_s)->text(), u"KAWA"_s);
    EXPECT_EQ(Find<QComboBox>(s.get(), u"cbxPTU"_s)->currentText(), u"C"_s);
    EXPECT_EQ(Find<QLineEdit>(s.get(), u"edPTU"_s)->text(), u"8"_s);
    EXPECT_TRUE(Find<QLineEdit>(s.get(), u"edName"_s)->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(s.get(), u"edPTU"_s)->isEnabled());
    // The start date picker follows the selector's start date for the chosen device.
    EXPECT_EQ(Find<QDateEdit>(s.get(), u"dtpOd"_s)->date(), s->Selector()->DateFrom());
}

TEST_F(SearchDetailTest, CriteriaControlsFollowTheModeAndInput)
{
    auto s = Open();
    // Mode 1 searches by symbol, so the name, its check box and the rate are disabled.
    Find<QRadioButton>(s.get(), u"RadioButton2"_s)->click();
    EXPECT_FALSE(Find<QLineEdit>(s.get(), u"edName"_s)->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>(s.get(), u"chxNazwaDF"_s)->isEnabled());
    EXPECT_TRUE(Find<QComboBox>(s.get(), u"cbxPTU"_s)->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(s.get(), u"edPTU"_s)->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>(s.get(), u"chbFullText"_s)->isEnabled());
    // Mode 4 takes a name and a rate and disables the symbol.
    Find<QRadioButton>(s.get(), u"RadioButton5"_s)->click();
    EXPECT_TRUE(Find<QLineEdit>(s.get(), u"edName"_s)->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(s.get(), u"edPTU"_s)->isEnabled());
    EXPECT_FALSE(Find<QComboBox>(s.get(), u"cbxPTU"_s)->isEnabled());

    Find<QLineEdit>(s.get(), u"edName"_s)->setText(u"Chleb (razowy)"_s);
    // lbNazwa upper-cases the name and drops the spaces and brackets: "Chleb (razowy)" becomes
    // "CHLEBRAZOWY".
    EXPECT_EQ(Find<QLabel>(s.get(), u"lbNazwa"_s)->text(), u"CHLEBRAZOWY"_s);
    auto *rate = Find<QLineEdit>(s.get(), u"edPTU"_s);
    rate->clear();
    // The rate field keeps only digits, so typing "2x%3" leaves "23".
    QTest::keyClicks(rate, u"2x%3"_s);
    EXPECT_EQ(rate->text(), u"23"_s);
}

} // namespace
