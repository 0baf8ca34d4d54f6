#pragma once

#include <optional>
#include <ostream>
#include <vector>

#include <QString>
#include <QStringList>

// Readable failure output for Qt texts.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << "{\n";
    for (const QString &line : list)
        *os << "  \"" << line.toStdString() << "\"\n";
    *os << "}";
}

// Small printout texts laid out as the printer stores them, built line by line for the tests.
namespace Fx {

// The printed text padded to 42 columns, followed by a marker.
QString Marked(const QString &text, const QString &marker);
// label followed by value so that the value ends in column 42.
QString Right(const QString &label, const QString &value);

struct TSale
{
    QChar Letter;
    QString Amount;     // "123,45"
};

struct TBlock
{
    QStringList Rates{QStringLiteral("23,00%"), QStringLiteral("8,00%"), QStringLiteral("5,00%"),
                      QStringLiteral("0,00%"),  QStringLiteral("SP.ZW.PTU"), QStringLiteral("-"),
                      QStringLiteral("-")};
    QString Date = QStringLiteral("15-03-2024");
    int Number = 45;
    std::vector<TSale> Sales;   // "S" lines
    std::vector<TSale> Taxes;   // "K" lines
    QString Total = QStringLiteral("0,00");
    std::optional<std::pair<int, QString>> Cancelled;  // count and value ("PRZEPEŁNIENIE" allowed)
    int Receipts = 0;
    bool RamCleared = false;
    std::optional<QString> Currency = QStringLiteral("PLN");
    QString CurrencyEntry = QStringLiteral("ZMIANA WALUTY 01-01-2024 00:00");
};

// The lines of a daily report printout; its first line (index 0) carries MarkDailyReport.
QStringList Block(const TBlock &block);

struct TItem
{
    QString Name;
    QString QtyPrice;   // "2*3,50"
    QString Value;      // "7,00"
    QChar Letter;
};

// A printout: a MarkStart line with the date, optional receipt line, items, number line and
// MarkEnd line. numberText goes to the start of the number line ("00012", "#0003", ...).
QStringList Printout(const QString &date, const QString &numberText, const QString &time,
                     bool fiscal, const std::vector<TItem> &items, bool withEnd = true);

struct TLabel
{
    int Number = 1;
    int From = 1;
    QString FromDate;
    int To = 0;                 // 0: the medium is open (four lines)
    QString ToDate;
    std::vector<std::pair<QString, QString>> Turnovers;   // amount "1234,50", currency
    int RamClears = 0;
    QString CashRegister = QStringLiteral("ABC 12345678");
};

TLabel OpenLabel(int number, int from, const QString &fromDate);
TLabel ClosedLabel(int number, int from, const QString &fromDate, int to, const QString &toDate,
                   std::vector<std::pair<QString, QString>> turnovers = {}, int ramClears = 0);

// The label file etykieta_NNN.txt in Windows-1250, written into folder.
void WriteLabel(const QString &folder, const TLabel &label);

} // namespace Fx
