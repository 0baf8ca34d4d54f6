/*
 * Checks that report text does not depend on the default QLocale. Each test builds the same report
 * once with the C locale as the process default and once with Polish, expects identical lines, and
 * checks that one amount is printed with a decimal comma. Under sets the default for a single
 * build and restores the previous one through a scope guard, so a throwing build cannot leave a
 * changed locale behind for later tests.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QScopeGuard>

#include "BuilderFixture.h"
#include "Fixtures.h"
#include "reports/engine/MediumInfo.h"
#include "reports/engine/PeriodicReport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Amounts and dates are printed the Polish way whatever the locale, as the printer prints them.
class LocaleAmountsTest : public OneMediumTest
{
protected:
    template <typename Build>
    static QStringList Under(const QLocale &locale, Build build)
    {
        const QLocale before;
        QLocale::setDefault(locale);
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        return build();
    }

    static inline const QLocale C = QLocale::c();
    static inline const QLocale Polish = QLocale(QLocale::Polish, QLocale::Poland);
};

TEST_F(LocaleAmountsTest, PeriodicSummaryUnderCReadsAsUnderPolish)
{
    const auto build = [this] { return BuildPeriodicReport(Request(TPeriodicType::Month)).Lines; };
    const QStringList c = Under(C, build);
    EXPECT_EQ(c, Under(Polish, build));
    EXPECT_TRUE(c.contains(Fx::Right(u"ŁĄCZNA NALEŻNOŚĆ"_s, u"57,00"_s))) << "the summary's own amount";
}

TEST_F(LocaleAmountsTest, MediumTurnoversUnderCReadAsUnderPolish)
{
    const auto build = [this] {
        QStringList lines;
        MediumInfoReport(lines, fLabels, Bx::Device, u"002"_s);
        return lines;
    };
    // The closing label carries 1488,21 PLN, and the last line of the medium report must end with
    // that amount under either locale.
    Fx::WriteLabel(fMedium, Fx::ClosedLabel(1, 1, u"02-01-2024"_s, 43, u"13-03-2024"_s, {{u"1488,21"_s, u"PLN"_s}}));
    QString cashRegister = Bx::Device;
    LoadDiskLabels(fMedium, cashRegister, fLabels, fClock);
    const QStringList c = Under(C, build);
    EXPECT_EQ(c, Under(Polish, build));
    EXPECT_TRUE(c.last().endsWith(u"1488,21"_s)) << c.last().toStdString();
}

} // namespace
