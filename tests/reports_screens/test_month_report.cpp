#include "ScreensFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "reports/app/MediumSelector.h"
#include "reports/app/MonthReport_frame.h"
#include "reports/app/PrintPreview.h"
#include "reports/app/ReportTabs.h"
#include "reports/engine/PeriodicReport.h"
#include "reports/engine/ReportExportXlsx.h"
#include "shared/ArchiveScan.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString MixedCurrencies = u"Wykonanie raportu miesięcznego jest niemożliwe, gdyż zawiera on sprzedaż w różnych "
                                u"walutach. Proszę wykonać raport okresowy wg dat lub wg raportów."_s;

class MonthReportTest : public ScreensFixture
{
protected:
    std::unique_ptr<TframeMonthReport> Open()
    {
        auto screen = std::make_unique<TframeMonthReport>(Context(), &Clock());
        fPanel->show();
        return screen;
    }

    // What the engine builds for the screen's current choices on the selected medium.
    TPeriodicResult EngineReport(const TframeMonthReport &s, bool isShort, TPeriodicType type)
    {
        TPeriodicRequest r;
        r.MediumFolder = s.Selector()->MediumFolder();
        r.DeviceText = s.Selector()->DeviceText();
        r.MediumText = s.Selector()->MediumText();
        r.MediumNumber = s.Selector()->MediumNumber();
        r.Short = isShort;
        r.ReportEntries = s.Selector()->ReportList();
        r.Period.Type = type;
        r.Period.Month = Find<QComboBox>(&s, u"cbxMonth"_s)->currentText();
        r.Period.ReportFrom = ScanEntryNumber(r.ReportEntries.first()).toInt();
        r.Period.ReportTo = ScanEntryNumber(r.ReportEntries.last()).toInt();
        r.Labels = &s.Selector()->DiskList();
        r.CurrentMediumOnly = true;
        r.Clock = &Clock();
        return BuildPeriodicReport(r);
    }

    static QStringList Shown(const TframeMonthReport &s) { return s.Tabs()->ActiveTab()->Text()->Lines(); }
    static void Show(TframeMonthReport &s) { Find<QPushButton>(&s, u"BitBtn1"_s)->click(); }
};

class MonthReportFormTest : public MonthReportTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(MonthReportFormTest, MonthlyReportIsTheEnginesReportAndChoicesAreStored)
{
    AddPrinter(1, 8, 5);
    auto screen = Open();
    Find<QRadioButton>(screen.get(), GetParam() ? u"rbShort"_s : u"rbFull"_s)->click();
    Find<QRadioButton>(screen.get(), u"RadioButton1"_s)->click();
    Show(*screen);

    ASSERT_EQ(screen->Tabs()->count(), 1);
    const TPeriodicResult expected = EngineReport(*screen, GetParam(), TPeriodicType::Month);
    EXPECT_EQ(Shown(*screen), expected.Lines);
    EXPECT_EQ(screen->Tabs()->tabText(0), expected.Caption);
    EXPECT_EQ(screen->Tabs()->ActiveTab()->Tag(), TagBlockMode);
    EXPECT_TRUE(fMessages.isEmpty());
    EXPECT_TRUE(Find<QPushButton>(screen.get(), u"BitBtn1"_s)->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(screen.get(), u"Button1"_s)->isHidden());

    const auto stored = StoredSettings();
    EXPECT_EQ(stored->value(u"Options/Peroid reports/Mode"_s).toInt(), GetParam() ? 0 : 1);
    EXPECT_EQ(stored->value(u"Options/Peroid reports/Type"_s).toInt(), 0);
    EXPECT_EQ(stored->value(u"Options/Peroid reports/Cash register"_s).toString(), screen->Selector()->DeviceText());
    EXPECT_EQ(stored->value(u"Options/Peroid reports/Month"_s).toString(),
              Find<QComboBox>(screen.get(), u"cbxMonth"_s)->currentText());
}

INSTANTIATE_TEST_SUITE_P(ShortAndFull, MonthReportFormTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Short" : "Full"; });

TEST_F(MonthReportTest, RestoresTypeAndFormAndReusesActiveTabUnlessNewTabIsTicked)
{
    AddPrinter(1, 6, 5);
    Params().SetReportType(2);
    Params().SetReportMode(0);
    Params().SetReportNewPage(false);
    auto screen = Open();
    EXPECT_TRUE(Find<QRadioButton>(screen.get(), u"RadioButton3"_s)->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(screen.get(), u"rbShort"_s)->isChecked());
    EXPECT_TRUE(Find<QComboBox>(screen.get(), u"cbxRepFrom"_s)->isEnabled());
    EXPECT_FALSE(Find<QComboBox>(screen.get(), u"cbxMonth"_s)->isEnabled());

    Find<QToolButton>(screen.get(), u"SpeedButton4"_s)->click();
    Show(*screen);
    ASSERT_EQ(screen->Tabs()->count(), 1);
    EXPECT_EQ(screen->Tabs()->ActiveTab()->Tag(), TagBlockMode);
    EXPECT_EQ(Shown(*screen), EngineReport(*screen, true, TPeriodicType::Reports).Lines);

    Find<QCheckBox>(screen.get(), u"chbNewPage"_s)->setChecked(true);
    Show(*screen);
    EXPECT_EQ(screen->Tabs()->count(), 2);
}

TEST_F(MonthReportTest, EarlierMediaQuestionYesNoAndCancel)
{
    // Medium 1 ends and medium 2 begins in January 2024.
    const TSampleArchive a = AddPrinter(2, 8, 7);
    Params().SetReportCashReg(a.Media.first().UniqueNumber);
    Params().SetReportDiskNo(u"002"_s);
    Params().SetReportMonth(u"2024\\01"_s);
    Params().SetReportType(0);
    Params().SetReportMode(1);
    auto screen = Open();
    ASSERT_EQ(screen->Selector()->MediumText(), u"002"_s);

    fAnswer = QMessageBox::Yes;
    Show(*screen);
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_EQ(fMessages.first().Text, u"Dane raportu znajdują się na więcej niż jeden nośnik. Czy wygenerować raport "
                                      u"tylko z beżącego nośnika?"_s);
    const QStringList currentOnly = Shown(*screen);
    EXPECT_EQ(currentOnly, EngineReport(*screen, false, TPeriodicType::Month).Lines);

    // No: both media; medium 1's closing printout carries its label.
    fAnswer = QMessageBox::No;
    Show(*screen);
    const QStringList both = Shown(*screen);
    const TDiskLabelList &labels = screen->Selector()->DiskList();
    QStringList firstLabel;
    labels.Items(labels.ixOfDisk(1)).PrintLabel(firstLabel);
    EXPECT_GT(both.size(), currentOnly.size());
    for (const QString &line : std::as_const(firstLabel))
        EXPECT_TRUE(both.contains(line)) << line.toStdString();
    EXPECT_EQ(both.filter(u"Przerwane"_s).size(), 0);

    // Cancel: the tab keeps its text.
    fAnswer = QMessageBox::Cancel;
    Show(*screen);
    EXPECT_EQ(Shown(*screen), both);
    EXPECT_EQ(fMessages.size(), 3);
}

TEST_F(MonthReportTest, FirstMediumIsNeverAskedAbout)
{
    const TSampleArchive a = AddPrinter(2, 8, 7);
    Params().SetReportCashReg(a.Media.first().UniqueNumber);
    Params().SetReportDiskNo(u"001"_s);
    auto screen = Open();
    ASSERT_EQ(screen->Selector()->MediumText(), u"001"_s);
    Show(*screen);
    EXPECT_TRUE(fMessages.isEmpty());
}

TEST_F(MonthReportTest, MonthWithTwoCurrenciesIsRefused)
{
    AddPrinter(1, 10, 3, true);
    Params().SetReportMonth(u"2024\\01"_s);
    auto screen = Open();
    Find<QRadioButton>(screen.get(), u"RadioButton1"_s)->click();
    Show(*screen);
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_EQ(fMessages.first().Kind, TMsgKind::Error);
    EXPECT_EQ(fMessages.first().Text, MixedCurrencies);
    EXPECT_EQ(Shown(*screen), QStringList{MixedCurrencies});
}

TEST_F(MonthReportTest, MediumWithoutReportsWarnsAndBuildsNothing)
{
    auto screen = Open();
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_EQ(fMessages.first().Kind, TMsgKind::Info) << "no medium in the folder";
    Show(*screen);
    ASSERT_EQ(fMessages.size(), 2);
    EXPECT_EQ(fMessages.last().Kind, TMsgKind::Warning);
    EXPECT_EQ(fMessages.last().Text, u"Brak raportów fiskalnych na tym nośniku."_s);
    EXPECT_EQ(screen->Tabs()->count(), 0);
}

TEST_F(MonthReportTest, StopDuringBuildOfTwentyFiveFilesTakesEffectAtTheNextPump)
{
    AddPrinter(1, 25, 9);
    Params().SetReportType(2);
    auto screen = Open();
    ASSERT_EQ(screen->Selector()->ReportList().size(), 25);
    auto *stop = Find<QPushButton>(screen.get(), u"Button1"_s);
    auto *bar = Find<QProgressBar>(screen.get(), u"pb"_s);
    // The click arrives while file 5 is read; the window handles it when it next pumps.
    bool clicked = false;
    QObject::connect(bar, &QProgressBar::valueChanged, stop, [&](int v) {
        if (v == 5 && !clicked) {
            clicked = true;
            EXPECT_TRUE(stop->isVisible());
            QTimer::singleShot(0, stop, [stop] { QTest::mouseClick(stop, Qt::LeftButton); });
        }
    });
    Show(*screen);
    ASSERT_TRUE(clicked);

    TPeriodicRequest r;
    r.MediumFolder = screen->Selector()->MediumFolder();
    r.DeviceText = screen->Selector()->DeviceText();
    r.MediumText = screen->Selector()->MediumText();
    r.MediumNumber = 1;
    r.ReportEntries = screen->Selector()->ReportList();
    r.Period = PeriodOfReports(ScanEntryNumber(r.ReportEntries.first()).toInt(),
                               ScanEntryNumber(r.ReportEntries.at(24)).toInt());
    r.Labels = &screen->Selector()->DiskList();
    r.Clock = &Clock();
    const TPeriodicResult tenFiles = BuildPeriodicReport(r, [](int done, int) { return done < 10; });
    EXPECT_TRUE(Shown(*screen).contains(u"Przerwane przez użytkownika."_s));
    EXPECT_EQ(Shown(*screen), tenFiles.Lines);
    EXPECT_TRUE(stop->isHidden());
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(MonthReportTest, TabIsCaptionedBeforeTheBuildAndKeepsItWhenTheBuildFails)
{
    const TSampleArchive a = AddPrinter(1, 12, 5);
    Params().SetReportType(2);
    Params().SetReportNewPage(true);
    auto screen = Open();
    auto *from = Find<QComboBox>(screen.get(), u"cbxRepFrom"_s);
    auto *to = Find<QComboBox>(screen.get(), u"cbxRepTo"_s);
    const auto caption = [&]() -> QString {
        return screen->Selector()->DeviceText() + u" ["_s + screen->Selector()->MediumText() + u"]: "_s
            + from->currentText() + u" - "_s + to->currentText();
    };

    // While the first file is read the tab already names the report.
    QString whileBuilding;
    QTimer::singleShot(0, screen.get(), [&] { whileBuilding = screen->Tabs()->tabText(screen->Tabs()->currentIndex()); });
    Show(*screen);
    EXPECT_EQ(whileBuilding, caption());
    ASSERT_EQ(screen->Tabs()->count(), 1);
    const QString firstCaption = caption();
    const QStringList firstText = Shown(*screen);

    // A report file that cannot be read: the new tab names its own request, not the one before.
    from->setCurrentIndex(2);
    to->setCurrentIndex(6);
    ASSERT_TRUE(QFile::remove(a.Media.first().ReportFiles.at(4)));
    Show(*screen);
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_EQ(fMessages.first().Kind, TMsgKind::Error);
    ASSERT_EQ(screen->Tabs()->count(), 2);
    EXPECT_EQ(screen->Tabs()->tabText(1), caption());
    EXPECT_NE(caption(), firstCaption);
    EXPECT_EQ(screen->Tabs()->tabText(0), firstCaption);
    EXPECT_EQ(screen->Tabs()->Tab(0)->Text()->Lines(), firstText);
}

TEST_F(MonthReportTest, PrintShowsPreviewAndClosingLastTabDisablesPrint)
{
    AddPrinter(1, 4, 5);
    auto screen = Open();
    auto *print = Find<QToolButton>(screen.get(), u"SpeedButton1"_s);
    EXPECT_FALSE(print->isEnabled());
    Show(*screen);
    ASSERT_TRUE(print->isEnabled());
    EXPECT_TRUE(ClosesPreview([&] { print->click(); }));
    EXPECT_GE(Preview().Preview()->TotalPages(), 1);
    EXPECT_TRUE(print->isEnabled());

    TReportTabBar *bar = screen->Tabs()->Bar();
    const QRect r = bar->tabRect(0);
    const QPoint glyph(r.right() - 10, r.center().y());
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, glyph);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, glyph);
    EXPECT_EQ(screen->Tabs()->count(), 0);
    EXPECT_FALSE(print->isEnabled());
}

// The form the export dialog proposes: the workbook where the program can write one.
QString ExportSuffix()
{
    return XlsxExportAvailable() ? u"xlsx"_s : u"csv"_s;
}

} // namespace

// The dialog offers the workbook first; the file's suffix chooses the form that is saved.
TEST_F(MonthReportTest, ExportSavesThePeriodLastShownInTheFormOfTheFileChosen)
{
    const TSampleArchive archive = AddPrinter(1, 8, 5);
    auto screen = Open();
    auto *btnExport = Find<QPushButton>(screen.get(), u"btnExport"_s);
    EXPECT_FALSE(btnExport->isEnabled()) << "nothing shown yet";
    Find<QRadioButton>(screen.get(), u"RadioButton3"_s)->click();
    Show(*screen);
    ASSERT_TRUE(btnExport->isEnabled());

    QStringList asked;
    QString answer;
    screen->ChooseExportFile = [&](const QString &suggested) {
        asked << suggested;
        return answer;
    };
    btnExport->click();
    ASSERT_EQ(asked.size(), 1);
    const TSampleMedium &medium = archive.Media.first();
    const QString printer = QString(medium.UniqueNumber).replace(u' ', u'_');
    EXPECT_EQ(QFileInfo(asked.first()).fileName(),
              u"%1_001_raporty_%2-%3.%4"_s.arg(printer).arg(medium.ReportFrom, 4, 10, QChar(u'0')).arg(medium.ReportTo, 4, 10, QChar(u'0')).arg(ExportSuffix()));
    EXPECT_TRUE(fMessages.isEmpty()) << "a cancelled dialog saves nothing";

    answer = fDir.filePath(u"raporty.csv"_s);
    btnExport->click();
    fMessages.clear();
    btnExport->click();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(QFileInfo(asked.last()).absolutePath(), QFileInfo(answer).absolutePath())
        << "the dialog opens where the last export went";
    QFile saved(answer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.first().startsWith(u"Drukarka;Nośnik;Raport;Data;Waluta;Stawka A;"_s));
    EXPECT_EQ(lines.size(), archive.Media.first().ReportFiles.size() + 1);
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_EQ(fMessages.first().Kind, TMsgKind::Info);
    EXPECT_TRUE(fMessages.first().Text.startsWith(u"Zapisano "_s));
    EXPECT_TRUE(btnExport->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(screen.get(), u"BitBtn1"_s)->isEnabled());

    if (XlsxExportAvailable()) {
        answer = fDir.filePath(u"raporty.xlsx"_s);
        btnExport->click();
        QFile book(answer);
        ASSERT_TRUE(book.open(QIODevice::ReadOnly));
        EXPECT_TRUE(book.readAll().startsWith("PK\x03\x04")) << "a workbook is a zip package";
    }
}

TEST_F(MonthReportTest, ExportNameCarriesTheMonthShown)
{
    const TSampleArchive archive = AddPrinter(1, 8, 5);
    auto screen = Open();
    Find<QRadioButton>(screen.get(), u"RadioButton1"_s)->click();
    const QString month = Find<QComboBox>(screen.get(), u"cbxMonth"_s)->currentText();   // "2024\\01"
    Show(*screen);
    QString asked;
    screen->ChooseExportFile = [&](const QString &suggested) {
        asked = suggested;
        return QString();
    };
    Find<QPushButton>(screen.get(), u"btnExport"_s)->click();
    const QString printer = QString(archive.Media.first().UniqueNumber).replace(u' ', u'_');
    EXPECT_EQ(QFileInfo(asked).fileName(),
              u"%1_001_%2-%3.%4"_s.arg(printer, month.left(4), month.mid(5, 2), ExportSuffix()));
}

TEST_F(MonthReportTest, ExportThatCannotBeSavedSaysSoAndLeavesTheScreenUsable)
{
    AddPrinter(1, 8, 5);
    auto screen = Open();
    Find<QRadioButton>(screen.get(), u"RadioButton3"_s)->click();
    Show(*screen);
    const QString file = fDir.filePath(u"brak/raporty.csv"_s);   // its folder does not exist
    screen->ChooseExportFile = [&](const QString &) { return file; };
    auto *btnExport = Find<QPushButton>(screen.get(), u"btnExport"_s);
    btnExport->click();
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_NE(fMessages.first().Kind, TMsgKind::Info);
    EXPECT_TRUE(fMessages.first().Text.startsWith(u"Nie można zapisać pliku "_s)) << fMessages.first().Text.toStdString();
    EXPECT_TRUE(btnExport->isEnabled());
}

TEST_F(MonthReportTest, StoppedExportLeavesNoFile)
{
    AddPrinter(1, 25, 5);
    auto screen = Open();
    Find<QRadioButton>(screen.get(), u"RadioButton3"_s)->click();
    Show(*screen);
    const QString file = fDir.filePath(u"raporty.csv"_s);
    screen->ChooseExportFile = [&](const QString &) { return file; };
    // "Przerwij" is pressed as soon as the export shows it; the next pump notices it.
    auto *stop = Find<QPushButton>(screen.get(), u"Button1"_s);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, stop, [stop] {
        if (stop->isVisible())
            stop->click();
    });
    poll.start(0);
    Find<QPushButton>(screen.get(), u"btnExport"_s)->click();
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_TRUE(fMessages.first().Text.startsWith(u"Przerwane przez użytkownika."_s));
}
