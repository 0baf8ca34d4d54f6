#pragma once

#include <array>

#include <QDate>
#include <QString>
#include <QtGlobal>

// Amounts are hundredths of the currency unit; rates hundredths of a percent.
constexpr qint64 AmountOverflow = -999999999;   // printed "PRZEPEŁNIENIE"
constexpr qint64 RateUnused = 10000;            // printed "-"
constexpr qint64 RateExempt = 20000;            // printed "SP.ZW.PTU"
constexpr qint64 NoRatesYet = 99999;            // a rates record that has seen no report yet

constexpr int PtuLetters = 7;                   // A..G
constexpr int PrintWidth = 42;                  // the printer's paper line
constexpr char16_t FirstPtuLetter = u'A';

// Index 0..6 of a PTU letter A..G, or -1 for any other character.
constexpr int PtuLetterIndex(QChar letter)
{
    const char16_t c = letter.unicode();
    return c >= u'A' && c < FirstPtuLetter + PtuLetters ? c - FirstPtuLetter : -1;
}
constexpr QChar PtuLetter(int index) { return QChar(char16_t(FirstPtuLetter + index)); }

// A letter is taxed while its rate is a percentage.
constexpr bool IsTaxedRate(qint64 rate) { return rate < RateUnused; }

struct TStawkiPTU
{
    std::array<qint64, PtuLetters> Stawka{};
    std::array<bool, PtuLetters> Zmiana{};   // percentage changed to another percentage
    std::array<bool, PtuLetters> Zwol{};     // exempt after a change of rates
    std::array<bool, PtuLetters> Opod{};     // taxed before a change of rates

    bool SameRates(const TStawkiPTU &other) const { return Stawka == other.Stawka; }
};

struct TSumRecord
{
    qint64 Netto = 0;
    qint64 PTU = 0;
    qint64 Brutto = 0;
};

// Row 0: letters exempt or unused when the line was read; row 1: taxed letters.
constexpr int UntaxedRow = 0;
constexpr int TaxedRow = 1;
using TPTUSums = std::array<std::array<TSumRecord, PtuLetters>, 2>;

struct TReportSums
{
    TPTUSums PTUSums{};
    qint64 PosCount = 0;
    qint64 PTUSum = 0;
    qint64 ReportSum = 0;
    qint32 RepFromWal = 0;
    QDate RepFromDate;
    qint32 RepToWal = 0;
    QDate RepToDate;
    qint32 CurrentRep = 0;
    QDate CurrRepDate;
    qint64 ParLicba = 0;
    qint32 ParAnulLb = 0;
    qint64 ParAnulWar = 0;
    qint32 Disk = 0;
    qint32 ZerRAM = 0;
    qint32 AllRAM = 0;
    QString Waluta;
    QString ZapisWal;
};

// The last daily report block of one file; Numer is empty when the file has none.
struct TRaportFiskalny
{
    qsizetype ixPocz = 0;
    QString Numer;
    QString Data;
    QString Waluta;
    QString ZapisWal;
    TStawkiPTU Stawki;
};

// The header of one stored printout.
struct TParagon
{
    QString Numer;
    QString Data;
    QString Godzina;
    bool Paragon = false;
};

// One sale line of a receipt.
struct TPozParagonu
{
    QString Nazwa;
    qint64 Cena = 0;
    QChar Stawka;
};
