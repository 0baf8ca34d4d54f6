/*
 * Parameterised checks of the export file name built from printer, medium number and period. In
 * the expected names the printer's space becomes an underscore. A month, a date range given in
 * either order, a single day and a range of report numbers each produce their own suffix.
 */
#include <gtest/gtest.h>

#include "QtPrint.h"

#include "reports/app/ExportName.h"
#include "reports/engine/PeriodicReport.h"
#include "reports/engine/PeriodicReportMedia.h"

using namespace Qt::Literals::StringLiterals;

namespace {

struct TNameCase
{
    const char *Name;
    TReportPeriod Period;
    const char16_t *File;
};

class ExportName : public ::testing::TestWithParam<TNameCase> {};

TEST_P(ExportName, CarriesPrinterMediumAndPeriod)
{
    EXPECT_EQ(ExportFileName(u"HEC 95691510"_s, u"002"_s, GetParam().Period), QString::fromUtf16(GetParam().File));
}

// The report numbers 40 and 12 come out in rising order, padded to four digits. Each case is named
// after its Name field through the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    Periods, ExportName,
    ::testing::Values(
        TNameCase{"Month", {TPeriodicType::Month, u"2024\\03"_s, {}, {}, 0, 0}, u"HEC_95691510_002_2024-03.csv"},
        TNameCase{"DatesInEitherOrder",
                  {TPeriodicType::Dates, {}, QDate(2024, 3, 15), QDate(2024, 3, 1), 0, 0},
                  u"HEC_95691510_002_2024-03-01_2024-03-15.csv"},
        TNameCase{"OneDay", {TPeriodicType::Dates, {}, QDate(2024, 3, 1), QDate(2024, 3, 1), 0, 0},
                  u"HEC_95691510_002_2024-03-01.csv"},
        TNameCase{"Reports", {TPeriodicType::Reports, {}, {}, {}, 40, 12}, u"HEC_95691510_002_raporty_0012-0040.csv"}),
    [](const auto &info) { return std::string(info.param.Name); });

} // namespace
