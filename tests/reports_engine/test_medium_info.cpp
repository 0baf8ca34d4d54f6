/*
 * Tests the medium information report built from loaded disk labels. It prints a fixed header,
 * then one row per label with its dates and report range and one turnover column per currency,
 * then a totals row under each currency column. The labels are written to a temporary folder and
 * read back through LoadDiskLabels with a fixed clock, so the open label's row shows the clock's
 * date as its end date.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Fixtures.h"
#include "reports/engine/MediumInfo.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(MediumInfoReport, ColumnPerCurrencyInOrderOfFirstAppearance)
{
    QTemporaryDir dir;
    // Label 3 brings EUR after two PLN labels, so EUR becomes the second currency column. The open
    // label 4 has no turnover.
    Fx::WriteLabel(dir.path(), Fx::ClosedLabel(1, 1, u"01-01-2023"_s, 40, u"30-06-2023"_s, {{u"1234,50"_s, u"PLN"_s}}));
    Fx::WriteLabel(dir.path(), Fx::ClosedLabel(2, 41, u"01-07-2023"_s, 80, u"31-12-2023"_s, {{u"100,00"_s, u"PLN"_s}}, 3));
    Fx::WriteLabel(dir.path(), Fx::ClosedLabel(3, 81, u"02-01-2024"_s, 90, u"12-01-2024"_s, {{u"50,25"_s, u"EUR"_s}}));
    Fx::WriteLabel(dir.path(), Fx::OpenLabel(4, 91, u"13-01-2024"_s));
    TDiskLabelList labels;
    QString cashRegister;
    const TFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 0)));
    LoadDiskLabels(dir.path(), cashRegister, labels, clock);
    ASSERT_EQ(labels.Count(), 4);

    // The list starts with text that the report must replace, not append to.
    QStringList lines{u"old text"_s};
    MediumInfoReport(lines, labels, u"ABC 12345678"_s, u"003"_s);
    // A label with no amount in a currency is padded with blanks the width of the 14-character
    // column plus its three-blank separator, 17 in all.
    const QString none(17, u' ');
    // The PLN total is 1234,50 + 100,00 = 1334,50.
    EXPECT_EQ(lines, (QStringList{
        u"Informacja o nośnikach"_s, u"Drukarka fiskalna: ABC 12345678"_s, u"Wybrany nośnik: 003"_s, QString(),
        u"Nośnik   Data od      Data do      Raport od   Raport do   PLN              EUR           "_s,
        u"------   ----------   ----------   ---------   ---------   --------------   --------------"_s,
        u"     1   01-01-2023   30-06-2023           1          40          1234,50"_s + none,
        u"     2   01-07-2023   31-12-2023          41          80           100,00"_s + none,
        u"     3   02-01-2024   12-01-2024          81          90"_s + none + u"            50,25"_s,
        u"     4   13-01-2024   01-02-2024          91        2200"_s + none + none,
        QString(56, u' ') + u"   --------------   --------------"_s,
        QString(56, u' ') + u"          1334,50            50,25"_s}));
}

TEST(MediumInfoReport, WithoutLabelsSaysSo)
{
    QStringList lines;
    // With no labels the report keeps its header lines and adds a single notice, five lines in
    // all.
    MediumInfoReport(lines, TDiskLabelList(), u"ABC 12345678"_s, u"001"_s);
    EXPECT_EQ(lines.last(), u" !!! Brak informacji o nośnikach. !!!"_s);
    EXPECT_EQ(lines.size(), 5);
}

} // namespace
