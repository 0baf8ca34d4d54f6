/*
 * Writes the text of printer printouts and medium labels as the tests need them. Text is padded to
 * 42 columns with a marker after it, and amounts are right-aligned to end at column 42. Block and
 * Printout return line lists that callers join with CR LF, while WriteLabel writes a label file
 * itself in Windows-1250. A global gtest environment sets the default locale to Polish before the
 * tests run.
 */
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "shared/CodePage.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace Fx {

namespace {
// Printout width: Marked pads text to it, and Right makes values end at it.
constexpr int Width = 42;
// Column where an item's value ends, leaving a space and the rate letter before the marker.
constexpr int SaleValueEnd = 40;
}

QString Marked(const QString &text, const QString &marker)
{
    // leftJustified pads but never truncates, so text longer than 42 pushes the marker further
    // right.
    return text.leftJustified(Width, u' ') + marker;
}

QString Right(const QString &label, const QString &value)
{
    // Nothing is cut when label and value exceed 42. A 20-character label leaves the value
    // right-aligned in the 22 columns after it.
    return label + value.rightJustified(Width - label.size(), u' ');
}

QStringList Block(const TBlock &b)
{
    QStringList l;
    l << Marked(u"       RAPORT FISKALNY DOBOWY"_s, u"\t\t"_s);
    l << u"STAWKI PTU:"_s;
    for (int i = 0; i < b.Rates.size(); ++i)
        l << (u"PTU "_s + QChar(u'A' + i) + b.Rates[i].rightJustified(36, u' '));
    l << u"------------------------------------------"_s;
    l << Right(b.Date + u"     RAPORT NR"_s, QString::number(b.Number).rightJustified(4, u'0'));
    l << u"------------------------------------------"_s;
    for (const TSale &s : b.Sales)
        l << Right(u"SPRZED. OPOD. PTU "_s + s.Letter, s.Amount);
    for (const TSale &s : b.Taxes)
        l << Right(u"KWOTA PTU "_s + s.Letter, s.Amount);
    // The total tax line always reads 0,00, whatever Taxes holds.
    l << Right(u"ŁĄCZNA KWOTA PTU"_s, u"0,00"_s);
    l << Right(u"ŁĄCZNA NALEŻNOŚĆ"_s, b.Total);
    // Cancelled receipts appear only when set: count after the label, value at the right.
    if (b.Cancelled)
        l << Right(u"PARAGONY ANULOWANE    "_s + QString::number(b.Cancelled->first), b.Cancelled->second);
    l << Right(u"ILOŚĆ PARAGONÓW"_s, QString::number(b.Receipts));
    l << u"------------------------------------------"_s;
    l << (b.RamCleared ? u"ZEROWANIE RAM 01-03-2024"_s : u"BEZ ZMIAN PAMIĘCI"_s);
    l << u"------------------------------------------"_s;
    l << u"KOD KONTROLNY 12345"_s;
    // A block without Currency has neither the currency line nor the change entry.
    if (b.Currency) {
        l << Right(u"WALUTA EWIDENCYJNA"_s, *b.Currency);
        l << (u"  "_s + b.CurrencyEntry);
    }
    // Every block ends with entry #0099 at 22:01:05 and the device line.
    l << Right(u"#0099"_s, u"22:01:05"_s);
    l << Marked(u"          ABC 12345678"_s, u"\t "_s);
    return l;
}

QStringList Printout(const QString &date, const QString &numberText, const QString &time,
                     bool fiscal, const std::vector<TItem> &items, bool withEnd)
{
    QStringList l;
    l << Marked(date + u"  SKLEP TESTOWY"_s, u"\t"_s);
    l << (fiscal ? Marked(u"          PARAGON FISKALNY"_s, u"  "_s) : u"          WYDRUK NIEFISKALNY"_s);
    for (const TItem &it : items) {
        QString line = it.Name.leftJustified(20, u' ') + it.QtyPrice;
        // The value is placed to end at column 40, then a space and the letter fill columns 40 and
        // 41. A four-character value like 4,00 starts at column 36.
        line = line.leftJustified(SaleValueEnd - it.Value.size(), u' ') + it.Value + u' ' + it.Letter;
        l << Marked(line, u" "_s);
    }
    // The number padded to 34 columns plus an eight-character time fills exactly 42.
    l << Marked(numberText.leftJustified(34, u' ') + time, u" \t"_s);
    // With withEnd false the device line is left off, so the printout stays open.
    if (withEnd)
        l << Marked(u"          ABC 12345678"_s, u"\t "_s);
    return l;
}

TLabel OpenLabel(int number, int from, const QString &fromDate)
{
    TLabel l;
    l.Number = number;
    l.From = from;
    l.FromDate = fromDate;
    return l;
}

TLabel ClosedLabel(int number, int from, const QString &fromDate, int to, const QString &toDate,
                   std::vector<std::pair<QString, QString>> turnovers, int ramClears)
{
    // A closed label is an open one with To set. WriteLabel treats any To above 0 as closed.
    TLabel l = OpenLabel(number, from, fromDate);
    l.To = to;
    l.ToDate = toDate;
    l.Turnovers = std::move(turnovers);
    l.RamClears = ramClears;
    return l;
}

void WriteLabel(const QString &folder, const TLabel &label)
{
    QStringList l;
    l << u"Numer nośnika: "_s + QString::number(label.Number).rightJustified(3, u'0');
    l << u"Dane z drukarki o numerze unikatowym: "_s + label.CashRegister;
    l << u"NIP użytkownika drukarki: 521-000-12-34"_s;
    l << u"Raport początkowy: "_s + QString::number(label.From).rightJustified(4, u'0') + u" z dnia "_s + label.FromDate;
    // Open labels stop after four lines. Closed ones add the final report, the closing date at
    // 22:00:00, one turnover and tax pair per currency, and the RAM clear count.
    if (label.To > 0) {
        l << u"Raport końcowy: "_s + QString::number(label.To).rightJustified(4, u'0') + u" z dnia "_s + label.ToDate;
        l << u"Data zamknięcia nośnika:  "_s + label.ToDate + u"  22:00:00"_s;
        for (const auto &[amount, currency] : label.Turnovers) {
            l << u"Łączny obrót nośnika:"_s.leftJustified(22, u' ') + amount.rightJustified(14, u' ') + u' '
                    + currency.leftJustified(10, u' ');
            l << u"w tym PTU:"_s;
        }
        l << u"Zerowań RAM:"_s + QString::number(label.RamClears);
    }
    // The name uses the three-digit number, so label 2 becomes etykieta_002.txt. The content is
    // Windows-1250 with CR LF endings.
    TestSupport::WriteFile(folder + u"/etykieta_"_s + QString::number(label.Number).rightJustified(3, u'0') + u".txt"_s,
                           ToCp1250(QString(l.join(u"\r\n"_s) + u"\r\n"_s)));
}

} // namespace Fx

namespace {

// Amounts in the tests read with the Polish decimal comma, as on the users' machines.
class PolishLocale : public ::testing::Environment
{
public:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
};

// Registering during static initialisation makes gtest call SetUp before any test. gtest owns the
// environment object from then on.
const auto *const PolishLocaleEnvironment = ::testing::AddGlobalTestEnvironment(new PolishLocale);

} // namespace
