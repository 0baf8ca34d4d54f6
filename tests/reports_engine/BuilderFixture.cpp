/*
 * Builds the day copies and the medium folder the report-engine builder tests use. DayLines
 * assembles one day's printout through the Fx helpers. WriteDay stores it under a yyyy/MM/dd
 * folder in Windows-1250 with CR LF line ends. OneMediumTest::SetUp writes two labels and five day
 * copies, loads the labels and scans the medium into the entries Request hands to every periodic
 * request.
 */
#include "BuilderFixture.h"

#include "Fixtures.h"
#include "shared/ArchiveScan.h"
#include "shared/CodePage.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace Bx {

QStringList DayLines(int number, const QString &date, const QString &currency)
{
    // The block totals match the three fiscal receipts: A sales 4,00 + 9,00 = 13,00, B sales 6,00,
    // total 19,00, three receipts.
    QStringList l{u"  SKLEP \"POD LIPĄ\""_s, u"  NIP 521-000-12-34"_s};
    l += Fx::Printout(date, u"00012"_s, u"08:10:00"_s, true, {{u"CHLEB ZWYKŁY"_s, u"1*4,00"_s, u"4,00"_s, u'A'}});
    l += Fx::Printout(date, u"#0003"_s, u"08:20:00"_s, false, {});
    l += Fx::Printout(date, u"00013"_s, u"09:00:00"_s, true, {{u"MLEKO"_s, u"2*3,00"_s, u"6,00"_s, u'B'}});
    l += Fx::Printout(date, u"00014"_s, u"10:00:00"_s, true, {{u"SER"_s, u"1*9,00"_s, u"9,00"_s, u'A'}});
    Fx::TBlock b;
    b.Number = number;
    b.Date = date;
    b.Sales = {{u'A', u"13,00"_s}, {u'B', u"6,00"_s}};
    b.Taxes = {{u'A', u"2,43"_s}, {u'B', u"0,44"_s}};
    b.Total = u"19,00"_s;
    b.Receipts = 3;
    b.Currency = currency;
    // Only the first line of printout #0004, its start line with the date, comes before the daily
    // report block.
    l += Fx::Printout(date, u"#0004"_s, u"22:00:00"_s, false, {}).mid(0, 1);
    l += Fx::Block(b);
    return l;
}

QString WriteDay(const QString &medium, int number, const QString &date, const QString &currency)
{
    const QDate d = QDate::fromString(date, u"dd-MM-yyyy"_s);
    // For example, number 45 on 15-03-2024 goes to medium + 2024/03/15/0045.txt.
    const QString path = medium + d.toString(u"yyyy/MM/dd/"_s) + QString::number(number).rightJustified(4, u'0') + u".txt"_s;
    TestSupport::WriteFile(path, ToCp1250(QString(DayLines(number, date, currency).join(u"\r\n"_s) + u"\r\n"_s)));
    return path;
}

QStringList SummaryTimes(const QStringList &lines)
{
    QStringList times;
    for (const QString &line : lines) {
        // A closing line is "#" with the rest right-aligned to 42 columns, so only lines of
        // exactly 42 characters count. The time is what follows "#", trimmed of spaces.
        if (line.startsWith(u'#') && line.size() == 42)
            times << line.mid(1).trimmed();
    }
    return times;
}

} // namespace Bx

void OneMediumTest::SetUp()
{
    using Bx::WriteDay;
    fMedium = fRoot.path() + u"/ABC_12345678.002/"_s;
    // Medium 1's closed label covers reports 1-43, so medium 2's open label starts at 44, the
    // first day copy written here.
    Fx::WriteLabel(fMedium, Fx::ClosedLabel(1, 1, u"02-01-2024"_s, 43, u"13-03-2024"_s));
    Fx::WriteLabel(fMedium, Fx::OpenLabel(2, 44, u"14-03-2024"_s));
    fFiles << WriteDay(fMedium, 44, u"14-03-2024"_s) << WriteDay(fMedium, 45, u"15-03-2024"_s)
           << WriteDay(fMedium, 46, u"16-03-2024"_s) << WriteDay(fMedium, 47, u"01-04-2024"_s, u"EUR"_s)
           << WriteDay(fMedium, 48, u"02-04-2024"_s);
    QString cashRegister = Bx::Device;
    LoadDiskLabels(fMedium, cashRegister, fLabels, fClock);
    ScanMedium(fMedium, fEntries, nullptr, nullptr, nullptr, nullptr);
    // The scan must find every day copy written.
    ASSERT_EQ(fEntries.size(), 5);
}

TPeriodicRequest OneMediumTest::Request(TPeriodicType type) const
{
    TPeriodicRequest r;
    r.MediumFolder = fMedium;
    r.DeviceText = Bx::Device;
    r.MediumText = u"002"_s;
    r.MediumNumber = 2;
    switch (type) {
    case TPeriodicType::Month:
        r.Period = PeriodOfMonth(u"2024\\03"_s);
        break;
    case TPeriodicType::Dates:
        r.Period = PeriodOfDates(QDate(2024, 3, 16), QDate(2024, 3, 14));
        break;
    case TPeriodicType::Reports:
        r.Period = PeriodOfReports(44, 44);
        break;
    }
    // Labels and Clock point into the fixture, so a request must not outlive it.
    r.ReportEntries = fEntries;
    r.Labels = &fLabels;
    r.Clock = &fClock;
    r.CurrentMediumOnly = true;
    return r;
}
