/*
 * Tests the sale-browsing frame, which picks a range of daily reports and receipts from the
 * archive and shows them in a tab. Request rebuilds, from the frame's controls, the browse
 * request, so tests compare the tab with BuildSalesBrowse called directly. The tests cover the
 * opening selection, report lists that keep their order, reports-only mode and tab reuse. They
 * also cover stopping a running browse midway, an empty archive, and refusing a range too large
 * for a tab before anything is built.
 */
#include "ScreensFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "reports/app/MediumSelector.h"
#include "reports/app/ReportTabs.h"
#include "reports/app/ShowSale_frame.h"
#include "reports/engine/ReportsFolder.h"
#include "reports/engine/SalesBrowse.h"
#include "reports/engine/ScreenLimits.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class ShowSaleTest : public ScreensFixture
{
protected:
    // Each test starts with one sample printer, kept for its media.
    void SetUp() override { fArchive = AddPrinter(1, 4, 17); }

    std::unique_ptr<TframeShowSale> Open() { return std::make_unique<TframeShowSale>(Context(), &Clock()); }
    static QComboBox *List(const TframeShowSale &s, const char *name)
    {
        return Find<QComboBox>(&s, QString::fromLatin1(name));
    }
    static QStringList Shown(const TframeShowSale &s) { return s.Tabs()->ActiveTab()->Text()->Lines(); }

    // Report bounds are indices into the selector's report list; receipt bounds are taken by text.
    TSalesBrowseRequest Request(const TframeShowSale &s) const
    {
        TSalesBrowseRequest r;
        r.ReportEntries = s.Selector()->ReportList();
        r.FromIndex = List(s, "cbxRepFrom")->currentIndex();
        r.ToIndex = List(s, "cbxRepTo")->currentIndex();
        r.ReportsOnly = Find<QCheckBox>(&s, u"CheckBox1"_s)->isChecked();
        r.ReceiptFrom = List(s, "cbxParForm")->currentText();
        r.ReceiptTo = List(s, "cbxParTo")->currentText();
        return r;
    }

    TSampleArchive fArchive;
};

TEST_F(ShowSaleTest, OpensOnTheLastReportWithItsReceipts)
{
    auto s = Open();
    const TSampleMedium &m = fArchive.Media.first();
    // Report numbers appear zero-padded to four digits, so 7 shows as "0007".
    const QString last = QString::number(m.ReportTo).rightJustified(4, u'0');
    EXPECT_EQ(List(*s, "cbxRepFrom")->currentText(), last);
    EXPECT_EQ(List(*s, "cbxRepTo")->currentText(), last);
    EXPECT_EQ(Find<QLabel>(s.get(), u"lbFrom"_s)->text(), u"RF: "_s + last);
    auto *from = List(*s, "cbxParForm");
    auto *to = List(*s, "cbxParTo");
    ASSERT_GT(from->count(), 0);
    // The receipt range opens on the whole list, and both lists hold the same receipts.
    EXPECT_EQ(from->currentIndex(), 0);
    EXPECT_EQ(to->currentIndex(), to->count() - 1);
    EXPECT_EQ(Items(from), Items(to));
}

TEST_F(ShowSaleTest, ReportListsNeverCross)
{
    auto s = Open();
    auto *from = List(*s, "cbxRepFrom");
    auto *to = List(*s, "cbxRepTo");
    // Both lists start on the last report. Picking an earlier To pulls From back to it, and a
    // later From pushes To forward, so From never passes To.
    Choose(to, to->itemText(1));
    EXPECT_EQ(from->currentIndex(), 1);
    Choose(from, from->itemText(2));
    EXPECT_EQ(to->currentIndex(), 2);
    EXPECT_EQ(Find<QLabel>(s.get(), u"lbTo"_s)->text(), u"RF: "_s + to->itemText(2));
}

TEST_F(ShowSaleTest, BrowsesReceiptsAcrossTwoReports)
{
    auto s = Open();
    auto *from = List(*s, "cbxRepFrom");
    auto *to = List(*s, "cbxRepTo");
    Choose(from, from->itemText(1));
    Choose(to, to->itemText(2));
    Choose(List(*s, "cbxParForm"), List(*s, "cbxParForm")->itemText(1));
    Choose(List(*s, "cbxParTo"), List(*s, "cbxParTo")->itemText(1));
    Find<QPushButton>(s.get(), u"BitBtn1"_s)->click();

    ASSERT_EQ(s->Tabs()->count(), 1);
    const TSalesBrowseRequest r = Request(*s);
    // The caption names the first and last receipts, each with its report.
    EXPECT_EQ(s->Tabs()->tabText(0), u"Par. nr od %1/%2 do %3/%4"_s.arg(r.ReceiptFrom, from->currentText(),
                                                                        r.ReceiptTo, to->currentText()));
    QStringList expected;
    BuildSalesBrowse(r, expected);
    const QStringList shown = Shown(*s);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown, expected);
    // No line of the browse is longer than 42 characters.
    for (const QString &line : shown)
        EXPECT_LE(line.size(), 42);
    EXPECT_EQ(s->Tabs()->ActiveTab()->Tag(), TagBlockMode);
}

TEST_F(ShowSaleTest, ReportsOnlyGreysTheReceiptsAndShowsEachDailyReport)
{
    auto s = Open();
    auto *from = List(*s, "cbxRepFrom");
    // Starting at the first report makes the range span several daily reports.
    Choose(from, from->itemText(0));
    auto *only = Find<QCheckBox>(s.get(), u"CheckBox1"_s);
    only->click();
    EXPECT_FALSE(Find<QGroupBox>(s.get(), u"grpParagon"_s)->isEnabled());
    EXPECT_FALSE(List(*s, "cbxParForm")->isEnabled());
    Find<QPushButton>(s.get(), u"BitBtn1"_s)->click();
    QStringList expected;
    BuildSalesBrowse(Request(*s), expected);
    EXPECT_EQ(Shown(*s), expected);
    QStringList receiptsOnly;
    TSalesBrowseRequest receipts = Request(*s);
    receipts.ReportsOnly = false;
    BuildSalesBrowse(receipts, receiptsOnly);
    // Reports-only output must differ from the receipts one, proving the flag reached the build.
    EXPECT_NE(expected, receiptsOnly);

    only->click();
    EXPECT_TRUE(List(*s, "cbxParForm")->isEnabled());
}

TEST_F(ShowSaleTest, SecondShowReplacesAnInformationTabUnlessNewTabIsTicked)
{
    auto s = Open();
    // SpeedButton4 makes an information tab in line mode, which the next show replaces.
    Find<QToolButton>(s.get(), u"SpeedButton4"_s)->click();
    ASSERT_EQ(s->Tabs()->ActiveTab()->Tag(), TagLineMode);
    Find<QPushButton>(s.get(), u"BitBtn1"_s)->click();
    EXPECT_EQ(s->Tabs()->count(), 1);
    EXPECT_EQ(s->Tabs()->ActiveTab()->Tag(), TagBlockMode);
    // With a new tab ticked, a second show adds a tab instead of replacing one.
    Find<QCheckBox>(s.get(), u"chbNewPage"_s)->setChecked(true);
    Find<QPushButton>(s.get(), u"BitBtn1"_s)->click();
    EXPECT_EQ(s->Tabs()->count(), 2);
    EXPECT_TRUE(ClosesPreview([&] { Find<QToolButton>(s.get(), u"SpeedButton1"_s)->click(); }));
}

TEST_F(ShowSaleTest, StoppedBrowseShowsWhatWasReadAndSaysSo)
{
    auto s = Open();
    auto *from = List(*s, "cbxRepFrom");
    Choose(from, from->itemText(0));
    TSalesBrowseRequest request = Request(*s);
    QStringList whole;
    BuildSalesBrowse(request, whole);

    // "Przerwij" is pressed once the first file is read; the browse notices it before the second.
    fPanel->show();
    auto *stop = Find<QPushButton>(s.get(), u"btnStop"_s);
    auto *show = Find<QPushButton>(s.get(), u"BitBtn1"_s);
    auto *bar = Find<QProgressBar>(s.get(), u"pbBuild"_s);
    bool inputsLocked = false;
    QTimer poll;
    // A zero-interval timer fires while the browse processes events. It waits until the stop
    // button is visible and the bar has moved at least one step past its minimum, records whether
    // only Przerwij is enabled, then presses it.
    QObject::connect(&poll, &QTimer::timeout, stop, [&] {
        if (!stop->isVisible() || bar->value() < bar->minimum() + 1)
            return;
        inputsLocked = !show->isEnabled() && !s->Selector()->isEnabled() && stop->isEnabled();
        stop->click();
    });
    poll.start(0);
    show->click();
    // show->click returns only once the browse has ended, stopped or not.
    poll.stop();

    EXPECT_TRUE(inputsLocked) << "only Przerwij answers while the browse runs";
    const QStringList shown = Shown(*s);
    ASSERT_GE(shown.size(), 2);
    // A stopped browse ends with a blank line and the interruption message.
    EXPECT_EQ(shown.mid(shown.size() - 2), QStringList({QString(), u"Przerwane przez użytkownika."_s}));
    const QStringList read = shown.mid(0, shown.size() - 2);
    EXPECT_FALSE(read.isEmpty()) << "the first file was read";
    EXPECT_LT(read.size(), whole.size());
    // What was read must be a strict prefix of the whole browse.
    EXPECT_EQ(whole.mid(0, read.size()), read) << "what was read, as the whole browse shows it";
    EXPECT_FALSE(stop->isVisible());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(show->isEnabled());
    EXPECT_TRUE(s->Selector()->isEnabled());

    // The next browse runs whole.
    show->click();
    EXPECT_EQ(Shown(*s), whole);
}

TEST_F(ShowSaleTest, EmptyArchiveShowsNothingAndSaysSoOnce)
{
    QDir().mkpath(fDir.filePath(u"pusty"_s));
    // An existing but empty reports folder, so the archive has no media.
    Params().SetReportsDirectory(fDir.filePath(u"pusty"_s) + u"/"_s);
    auto s = Open();
    Find<QPushButton>(s.get(), u"BitBtn1"_s)->click();
    Find<QToolButton>(s.get(), u"SpeedButton4"_s)->click();
    // Across opening the frame and pressing both buttons, no tab is made and exactly one message
    // names the folder.
    EXPECT_EQ(s->Tabs()->count(), 0);
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_EQ(fMessages.first().Text, NoMediaMessage(fDir.filePath(u"pusty"_s) + u"/"_s));
}

} // namespace

// A range whose copies are more than a tab can hold is refused before anything is read or a tab
// is made; a range that fits is shown as usual.
TEST_F(ShowSaleTest, RangeTooLargeForATabIsRefusedBeforeBuilding)
{
    const TSampleMedium &m = fArchive.Media.first();
    // A sparse file: as large as the limit by its size, costing no disk.
    QFile huge(m.ReportFiles.at(1));
    ASSERT_TRUE(huge.resize(ScreenTextLimit));
    auto s = Open();
    auto *from = List(*s, "cbxRepFrom");
    auto *to = List(*s, "cbxRepTo");
    Choose(from, from->itemText(0));
    Choose(to, to->itemText(to->count() - 1));
    Find<QPushButton>(s.get(), u"BitBtn1"_s)->click();
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_TRUE(fMessages.first().Text.startsWith(u"Wybrany zakres obejmuje "_s)) << fMessages.first().Text.toStdString();
    // The refusal states the range's size and the tab's limit, and no tab is made.
    EXPECT_TRUE(fMessages.first().Text.contains(u"okno raportu pomieści najwyżej 120 MB"_s)) << fMessages.first().Text.toStdString();
    EXPECT_EQ(s->Tabs()->count(), 0);

    // A range starting at the third entry fits: no further message, and one tab with text.
    Choose(from, from->itemText(2));
    Find<QPushButton>(s.get(), u"BitBtn1"_s)->click();
    EXPECT_EQ(fMessages.size(), 1);
    ASSERT_EQ(s->Tabs()->count(), 1);
    EXPECT_FALSE(Shown(*s).isEmpty());
}
