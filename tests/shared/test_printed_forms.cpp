/*
 * Table-driven tests for turning amounts held as hundredths in a qint64 into text and back, and
 * for day-month-year date text. The written form is expected to use a decimal comma with no digit
 * grouping, whatever the default locale, unless another separator is passed. Reading accepts
 * either separator, surrounding spaces and a sign, and rounds to two places. It returns nothing
 * for text it cannot take whole. Dates must match dd-MM-yyyy exactly and be real calendar days.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include <QLocale>

#include "shared/PrintedForms.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// name becomes the suffix of each generated test's name through the lambda at the end of the
// instantiation.
struct TAmountCase
{
    const char *name;
    qint64 hundredths;
    const char16_t *text;
};

class AmountTexts : public ::testing::TestWithParam<TAmountCase> {};

TEST_P(AmountTexts, WrittenWithADecimalCommaAndNoGrouping)
{
    EXPECT_EQ(HundredthsText(GetParam().hundredths), QString::fromUtf16(GetParam().text));
}

// The smallest qint64 has no positive counterpart, yet all its digits must print:
// -9223372036854775808 hundredths gives "-92233720368547758,08".
INSTANTIATE_TEST_SUITE_P(
    Table, AmountTexts,
    ::testing::Values(TAmountCase{"Zero", 0, u"0,00"}, TAmountCase{"FiveGrosze", 5, u"0,05"},
                      TAmountCase{"Thousands", 148821, u"1488,21"}, TAmountCase{"Negative", -150, u"-1,50"},
                      TAmountCase{"Smallest", std::numeric_limits<qint64>::min(), u"-92233720368547758,08"}),
    [](const auto &info) { return std::string(info.param.name); });

// The C locale is made the default to show the comma does not come from the locale. EXPECT rather
// than ASSERT lets the old default be restored even when the check fails.
TEST(AmountText, IgnoresTheLocaleAndTakesAnotherSeparatorWhenAsked)
{
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(HundredthsText(148821), u"1488,21"_s);
    QLocale::setDefault(before);
    EXPECT_EQ(HundredthsText(148821, u'.'), u"1488.21"_s);
}

struct TReadCase
{
    const char *name;
    const char16_t *text;
    std::optional<qint64> hundredths;
};

class AmountReading : public ::testing::TestWithParam<TReadCase> {};

TEST_P(AmountReading, ReadsHundredthsOrNothing)
{
    EXPECT_EQ(ReadHundredths(QStringView(GetParam().text)), GetParam().hundredths);
}

// Rounding is at the third decimal: "0.125" gives 13 and "0.1249" gives 12. Space-grouped digits
// and a 17-digit number are refused rather than partly read.
INSTANTIATE_TEST_SUITE_P(
    Table, AmountReading,
    ::testing::Values(TReadCase{"Point", u"  123456.78 ", 12345678}, TReadCase{"Comma", u"1000,5", 100050},
                      TReadCase{"Whole", u"7", 700}, TReadCase{"FractionOnly", u".5", 50},
                      TReadCase{"PlusSign", u"+12,05", 1205}, TReadCase{"Negative", u"-1.00", -100},
                      TReadCase{"RoundsUp", u"0.125", 13}, TReadCase{"RoundsDown", u"0.1249", 12},
                      TReadCase{"Empty", u"  ", std::nullopt}, TReadCase{"Letters", u"12x4.50", std::nullopt},
                      TReadCase{"TwoPoints", u"1.2.3", std::nullopt}, TReadCase{"SignAlone", u"-", std::nullopt},
                      TReadCase{"Grouped", u"1 234,50", std::nullopt},
                      TReadCase{"TooLong", u"12345678901234567", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DateTexts, WrittenAndReadAsDayMonthYear)
{
    EXPECT_EQ(DateText(QDate(2024, 3, 5)), u"05-03-2024"_s);
    EXPECT_EQ(ReadDateText(u"29-02-2024"), QDate(2024, 2, 29));
    // The bad inputs are an impossible day, a zero day, month 13, year 0, an unpadded day, a dot
    // separator, a trailing space, year-first order and an empty string.
    for (const char16_t *bad : {u"30-02-2024", u"00-03-2024", u"05-13-2024", u"05-03-0000", u"5-03-2024", u"05.03.2024", u"05-03-2024 ", u"2024-03-05", u""})
        EXPECT_FALSE(ReadDateText(QStringView(bad)).isValid()) << QString::fromUtf16(bad).toStdString();
}

} // namespace
