#pragma once

#include <array>
#include <cstdint>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The virtual Tervio 38KX's printouts: the day copies it sends to the archiver and the medium
// labels it writes. Everything is deterministic from a seed, so a fixture or a benchmark medium
// is the same on every machine. Texts are Windows-1250 with CR LF line ends, as the printer sends.

constexpr int PrintoutWidth = 42;       // characters of the paper line
constexpr int PtuLetterCount = 7;       // A..G
constexpr qint64 PtuRateUnused = 10000; // printed "-"
constexpr qint64 PtuRateExempt = 20000; // printed "SP.ZW.PTU"

using TPtuRates = std::array<qint64, PtuLetterCount>;

// A 23 %, B 8 %, C 5 %, D 0 %, E exempt, F and G unused.
TPtuRates DefaultPtuRates();

struct TPrinterIdentity
{
    QString UniqueNumber = QStringLiteral("ABC 12345678"); // three letters, space, eight digits
    QString Nip = QStringLiteral("521-000-12-34");
    QStringList ShopLines;                                 // header of every printout; a default when empty
};

// What one fiscal day is made of. Counts are of printouts; TargetBytes, when above zero, keeps
// adding receipts until the copy has at least that many bytes (the report block excluded).
struct TDayOptions
{
    QDate Date;
    int ReportNumber = 1;          // daily report closing the day, 1..2200
    int FirstReceiptNumber = 1;    // number of the day's first fiscal receipt
    int Receipts = 20;
    int NonFiscal = 1;
    int Cancelled = 1;
    qint64 TargetBytes = 0;
    TPtuRates Rates = DefaultPtuRates();
    bool RamCleared = false;       // a RAM clearing before this report ("ZEROWANIE")
    int RamClearCount = 0;         // clearings so far, printed by the report
    bool CancelledOverflow = false; // cancelled value printed as "PRZEPEŁNIENIE"
    bool CurrencyLine = true;      // print the accounting currency line
    QString Currency = QStringLiteral("PLN");
    QString CurrencyEntry = QStringLiteral("01-01-2000 00:00");
    QString Cashier = QStringLiteral("Anna Kowalczyk");
};

// One sale line as printed, for readers' checks.
struct TSaleItem
{
    QString Name;      // as printed, may be blank on the sale line (the name then stands alone above)
    qint64 Quantity1000 = 1000; // quantity in thousandths
    qint64 UnitPrice = 0;       // hundredths
    qint64 Value = 0;           // hundredths
    QChar Letter;
};

struct TReceiptSummary
{
    int Number = 0;
    QString Time;              // hh:mm:ss
    QList<TSaleItem> Items;
    qint64 Total = 0;
};

// What the day's daily report states, in the units the readers use.
struct TDaySummary
{
    QDate Date;
    int ReportNumber = 0;
    TPtuRates Rates{};
    std::array<qint64, PtuLetterCount> Netto{}; // "S" lines, hundredths
    std::array<qint64, PtuLetterCount> Ptu{};   // "K" lines, hundredths
    qint64 Total = 0;                           // total due
    int ReceiptCount = 0;
    int CancelledCount = 0;
    qint64 CancelledValue = 0;                  // -999999999 when printed as overflow
    int FirstReceipt = 0;                       // 0 when the day has no receipt
    int LastReceipt = 0;
    bool RamCleared = false;
    QString Currency;                           // empty when no currency line
    QString CurrencyEntry;                      // the entry line as readers trim it
    int NonFiscalCount = 0;
    QStringList TitleLines;                     // the lines above the first printout
    QList<TReceiptSummary> ReceiptsPrinted;     // fiscal receipts, in file order
};

struct TDayCopy
{
    QByteArray Bytes;          // the copy as the printer sends it
    TDaySummary Summary;
};

// Generates day copies of one printer. The same identity, seed and options give the same bytes,
// whatever days were made before.
class TPrintoutGenerator
{
public:
    TPrintoutGenerator(TPrinterIdentity printer, quint64 seed);

    const TPrinterIdentity &Printer() const { return fPrinter; }

    TDayCopy MakeDay(const TDayOptions &options) const;

    // The next day of a running printer: options.Date, ReportNumber, FirstReceiptNumber and
    // RamClearCount are replaced by the printer's own running values (the first date is
    // 2 January 2024 unless SetNext gave another); other options as given.
    TDayCopy NextDay(TDayOptions options);

    int NextReportNumber() const { return fNextReport; }
    int NextReceiptNumber() const { return fNextReceipt; }
    QDate NextDate() const { return fNextDate; }
    void SetNext(QDate date, int reportNumber, int receiptNumber);

private:
    TPrinterIdentity fPrinter;
    quint64 fSeed;
    int fRamClears = 0;
    QDate fNextDate;
    int fNextReport = 1;
    int fNextReceipt = 1;
};

// A turnover of a closed medium.
struct TLabelTurnover
{
    qint64 Amount = 0;         // hundredths
    QString Currency;          // up to ten characters
    qint64 Ptu = 0;            // tax within the amount, hundredths
};

struct TMediumLabelInfo
{
    int Number = 1;            // medium number 1..999
    QString UniqueNumber;      // "ABC 12345678"
    QString Nip;
    int ReportFrom = 1;
    QDate ReportFromDate;
    bool Closed = false;       // an open medium's label has four lines
    int ReportTo = 0;
    QDate ReportToDate;
    QDateTime CloseDateTime;
    QList<TLabelTurnover> Turnovers;
    int RamClearCount = 0;
};

// The label file the printer sends for a medium (Windows-1250, CR LF).
QByteArray MakeMediumLabel(const TMediumLabelInfo &info);

// Unicode text to the printer's Windows-1250 bytes; characters outside it become '?'.
QByteArray ToPrinterBytes(const QString &text);
