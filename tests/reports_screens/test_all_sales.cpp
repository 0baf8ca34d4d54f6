#include "ScreensFixture.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "AllSales_frame.h"
#include "FolderPicker.h"
#include "ReportTabs.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class AllSalesTest : public ScreensFixture
{
protected:
    void SetUp() override { fArchive = AddPrinter(3, 4, 13); }

    std::unique_ptr<TframeAllSales> Open() { return std::make_unique<TframeAllSales>(Context(), &Clock()); }

    // Points the wizard at folder and presses "Dalej".
    void Next(TframeAllSales &s, const QString &folder)
    {
        TFolderPickerOverride picker([folder](const QString &, const QString &) { return folder; });
        Find<QToolButton>(&s, u"SpeedButton1"_s)->click();
        auto *next = Find<QPushButton>(&s, u"Button1"_s);
        ASSERT_TRUE(next->isEnabled());
        next->click();
    }

    QString Folder(int medium) const { return fArchive.Media.at(medium - 1).Folder; }
    QString Printer() const { return fArchive.Media.first().UniqueNumber; }
    static QString Message(const TframeAllSales &s) { return Find<QLabel>(&s, u"lbMess"_s)->text(); }
    static QStringList Result(const TframeAllSales &s) { return Find<TReportMemo>(&s, u"mm"_s)->Lines(); }

    QString StepText(int step, int medium) const
    {
        return u"%1. Zmień nośnik lub wybierz folder, który zawiera dane nośnika %2 kasy rejestrującej %3 i wciśnij "
               u"przycisk „Dalej”"_s.arg(step).arg(medium).arg(Printer());
    }

    // The report of an uninterrupted wizard over the three media.
    QStringList CleanReport()
    {
        auto s = Open();
        Next(*s, Folder(3));
        for (int m = 1; m <= 3; ++m)
            Next(*s, Folder(m));
        return Result(*s);
    }

    TSampleArchive fArchive;
};

TEST_F(AllSalesTest, WalksThreeMediaAndRefusesTheWrongFolder)
{
    auto s = Open();
    EXPECT_EQ(Message(*s), u"1. Wskaż folder, który zawiera dane ostatniego nośnika kasy rejestrującej i wciśnij "
                           u"przycisk „Dalej”"_s);
    EXPECT_FALSE(Find<QPushButton>(s.get(), u"Button1"_s)->isEnabled());
    Next(*s, Folder(3));
    EXPECT_EQ(Find<QLabel>(s.get(), u"lbDiskCnt"_s)->text(), u"3"_s);
    EXPECT_FALSE(Find<QGroupBox>(s.get(), u"RadioGroup1"_s)->isEnabled());
    EXPECT_EQ(Message(*s), StepText(2, 1));

    Next(*s, Folder(1));
    EXPECT_EQ(Message(*s), StepText(3, 2));
    EXPECT_EQ(Find<QLabel>(s.get(), u"lbDisk"_s)->text(), u"1"_s);

    // Medium 3 where medium 2 is expected.
    Next(*s, Folder(3));
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_EQ(fMessages.first().Text,
              u"Ten folder nie zawiera informacji kasy %1 i nośnika o numerze 2."_s.arg(Printer()));
    EXPECT_FALSE(Find<QPushButton>(s.get(), u"Button1"_s)->isEnabled());
    EXPECT_EQ(Message(*s), StepText(3, 2));

    Next(*s, Folder(2));
    EXPECT_EQ(Message(*s), StepText(4, 3));
    EXPECT_TRUE(Result(*s).isEmpty());
    Next(*s, Folder(3));
    const QStringList report = Result(*s);
    EXPECT_FALSE(report.isEmpty());
    for (const TSampleMedium &m : fArchive.Media)
        EXPECT_FALSE(report.filter(QString::number(m.ReportTo)).isEmpty());
    EXPECT_TRUE(Find<QToolButton>(s.get(), u"SpeedButton2"_s)->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(s.get(), u"Button1"_s)->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(s.get(), u"Button2"_s)->isEnabled());
    EXPECT_TRUE(ClosesPreview([&] { Find<QToolButton>(s.get(), u"SpeedButton2"_s)->click(); }));
}

TEST_F(AllSalesTest, FolderWithoutLabelsIsRefusedAtTheStart)
{
    auto s = Open();
    const QString empty = fDir.filePath(u"pusty"_s) + QDir::separator();
    QDir().mkpath(empty);
    Next(*s, empty);
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_EQ(fMessages.first().Text, u"Folder \"%1\" nie zawiera informacji o nośnikach."_s.arg(empty));
    EXPECT_TRUE(Find<QGroupBox>(s.get(), u"RadioGroup1"_s)->isEnabled());
}

TEST_F(AllSalesTest, MissingReportStopsTheMediumAndItCanBeResumedWithoutDoubling)
{
    const QStringList expected = CleanReport();
    const TSampleMedium &first = fArchive.Media.first();
    const QString missing = first.ReportFiles.at(2);
    const int missingNumber = first.ReportFrom + 2;
    ASSERT_TRUE(QFile::rename(missing, missing + u".bak"_s));

    auto s = Open();
    Next(*s, Folder(3));
    Next(*s, Folder(1));
    ASSERT_EQ(fMessages.size(), 1);
    EXPECT_EQ(fMessages.first().Text,
              u"Brak raportu fiskalnego numer %1 na nośniku numer 1 drukarki fiskalnej %2"_s.arg(missingNumber).arg(Printer()));
    EXPECT_FALSE(Find<QPushButton>(s.get(), u"Button1"_s)->isEnabled());
    EXPECT_EQ(Message(*s), StepText(2, 1));

    // The file is back: the same medium again, then the rest.
    ASSERT_TRUE(QFile::rename(missing + u".bak"_s, missing));
    for (int m = 1; m <= 3; ++m)
        Next(*s, Folder(m));
    EXPECT_EQ(Result(*s), expected);
}

TEST_F(AllSalesTest, StopEndsTheWizardWithTheInterruption)
{
    auto s = Open();
    Next(*s, Folder(3));
    auto *stop = Find<QPushButton>(s.get(), u"Button2"_s);
    QTimer::singleShot(0, stop, [stop] { stop->click(); });
    Next(*s, Folder(1));
    EXPECT_EQ(Result(*s).last(), u"Przerwane przez użytkownika."_s);
    EXPECT_TRUE(Find<QToolButton>(s.get(), u"SpeedButton2"_s)->isEnabled());
}

} // namespace
