/*
 * Reads fiscal daily reports out of report text by fixed line offsets and 1-based column
 * positions, and adds them into running period sums. A block starts at a line marked as a daily
 * report. The rate lines follow it, then a date line that also holds the report number, then S
 * sales lines and K tax lines. After those come a sum, an optional P line of cancelled receipts,
 * the receipt count, a RAM-clear line and a W currency line. ReadDailyFigures parses one block
 * into TDailyFigures, AddDailyFigures folds those into TReportSums, and ResetSums clears the sums.
 */
#include "reports/engine/DailyReport.h"

#include <algorithm>

#include "shared/AppError.h"
#include "shared/PrintedForms.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Offsets from the block's first line B.
constexpr qsizetype FirstRateLine = 2;
constexpr qsizetype DateLine = 10;
constexpr qsizetype FirstSalesLine = 12;
// After the receipt-count line C.
constexpr qsizetype RamClearLineAfterCount = 2;
constexpr qsizetype CurrencySearchAfterCount = 4;

constexpr qsizetype SalesLetterColumn = 19;
constexpr qsizetype TaxLetterColumn = 11;
constexpr qsizetype AmountColumn = 42;
constexpr qsizetype CancelledCountColumn = 23;
constexpr qsizetype RateFirstColumn = 6;
constexpr qsizetype RateColumns = 36;
constexpr qsizetype CurrencyFirstColumn = 20;
constexpr qsizetype CurrencyColumns = 30;
constexpr qsizetype DateColumns = 10;
// Past 18 digits an amount no longer fits 64 bits; such runs are outside the format.
constexpr int MaxAmountDigits = 18;
constexpr int MaxCountDigits = 9;
constexpr int DecimalBase = 10;

const QDate SumsStartDate(2000, 1, 1);

// The text of columns first.. (count of them), empty where the line is shorter.
QStringView Columns(QStringView line, qsizetype first, qsizetype count)
{
    // For example, Columns(u"ABCDE", 4, 5) gives "DE", and a first column past the end gives an
    // empty view.
    const qsizetype from = first - 1;
    if (from >= line.size())
        return {};
    return line.sliced(from, std::min(count, line.size() - from));
}

QChar ColumnChar(QStringView line, qsizetype column)
{
    // A column outside the line gives a null QChar, so a short line reads as holding nothing at
    // that column.
    return column >= 1 && column <= line.size() ? line[column - 1] : QChar();
}

// The line a block reader needs; a block that ends before it stops the report.
QString Require(const TReportText &lines, qsizetype index)
{
    if (index < 0 || index >= lines.Count())
        throw TAppError(u"Niepełny raport dobowy w pliku %1: plik kończy się przed wierszem %2."_s
                            .arg(lines.FileName())
                            .arg(lines.LineNumber(index)));
    return lines.Line(index);
}

void ReadRates(const TReportText &lines, qsizetype start, TStawkiPTU &rates)
{
    for (int l = 0; l < PtuLetters; ++l)
        rates.Stawka[l] = ParseRate(Require(lines, start + FirstRateLine + l));
}

qsizetype FindLineStartingWith(const TReportText &lines, qsizetype from, char16_t ch)
{
    // A negative start is clamped to the first line; -1 means that no line from there on starts
    // with ch.
    for (qsizetype k = std::max<qsizetype>(from, 0); k < lines.Count(); ++k) {
        if (lines.StartsWith(k, ch))
            return k;
    }
    return -1;
}

void ReadCurrency(const TReportText &lines, qsizetype w, QString &waluta, QString &zapis)
{
    waluta = TrimBlanks(Columns(lines.Line(w), CurrencyFirstColumn, CurrencyColumns)).toString();
    zapis = w + 1 < lines.Count() ? TrimBlanks(lines.Line(w + 1)).toString() : QString();
}

// "SP.ZW.PTU" in any case, as the text upper-cased reads it; plain ASCII, as the printer writes
// it, is compared without making a new text.
bool IsExemptText(QStringView t)
{
    constexpr QStringView Exempt = u"SP.ZW.PTU";
    constexpr char16_t FirstNonAscii = 0x80;
    if (std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < FirstNonAscii; }))
        return t.compare(Exempt, Qt::CaseInsensitive) == 0;
    return t.toString().toUpper() == Exempt;
}

qint64 ReadDigits(QStringView line, qsizetype column)
{
    qint64 value = 0;
    int digits = 0;
    // At most nine digits are read: the tenth stops the loop, so the result always fits the qint32
    // it is cast to. For example, "1234567890" gives 123456789.
    for (qsizetype p = column - 1; p < line.size() && line[p] >= u'0' && line[p] <= u'9'; ++p) {
        if (++digits > MaxCountDigits)
            break;
        value = value * DecimalBase + (line[p].unicode() - u'0');
    }
    return value;
}

} // namespace

// Reads leftwards from the 1-based column. Digits build the value from the right, commas are
// skipped, a minus negates what was read so far, and any other character ends the read. Ending at
// column 5 of "12,34" gives 1234, and "-1,50" read from its last column gives -150. Digits past
// the eighteenth are passed over without changing the value.
qint64 ParseAmount(QStringView line, qsizetype column)
{
    if (column > line.size() || column < 1)
        return 0;
    qint64 value = 0;
    qint64 weight = 1;
    int digits = 0;
    for (qsizetype p = column - 1; p >= 0; --p) {
        const char16_t c = line[p].unicode();
        if (c >= u'0' && c <= u'9') {
            if (digits++ < MaxAmountDigits) {
                value += (c - u'0') * weight;
                weight *= DecimalBase;
            }
        } else if (c == u'-') {
            value = -value;
        } else if (c != u',') {
            break;
        }
    }
    return value;
}

qint64 ParseRate(QStringView line)
{
    const QStringView t = TrimBlanks(Columns(line, RateFirstColumn, RateColumns));
    // A "-" marks an unused rate and the exempt text marks exemption. Any other text is read as a
    // number with its last character left out, so "23,00%" gives 2300.
    if (t == u"-")
        return RateUnused;
    if (IsExemptText(t))
        return RateExempt;
    return ParseAmount(t, t.size() - 1);
}

QDate ParseReportDate(QStringView text, const QString &fileName)
{
    const QDate date = ReadDateText(text);
    // A text that is not exactly DateColumns characters long, or an invalid date, stops the read
    // with an error that names the file.
    if (text.size() != DateColumns || !date.isValid())
        throw TAppError(u"Nieprawidłowa data raportu dobowego „%1” w pliku %2."_s.arg(text, fileName));
    return date;
}

TRaportFiskalny ReadDailyReportHeader(const TReportText &lines)
{
    TRaportFiskalny r;
    qsizetype b = lines.Count() - 1;
    // The last daily-report block of the text is the one taken. Without one, the returned header
    // has an empty Numer, which RequireDailyReport turns into an error.
    while (b >= 0 && lines.Marker(b) != TMarker::DailyReport)
        --b;
    if (b < 0)
        return r;
    r.ixPocz = b;
    ReadRates(lines, b, r.Stawki);
    const QString dateLine = Require(lines, b + DateLine);
    r.Numer = QString::number(ParseAmount(dateLine, AmountColumn));
    r.Data = Columns(dateLine, 1, DateColumns).toString();
    const qsizetype w = FindLineStartingWith(lines, b + FirstSalesLine, u'W');
    if (w >= 0)
        ReadCurrency(lines, w, r.Waluta, r.ZapisWal);
    return r;
}

TRaportFiskalny RequireDailyReport(const TReportText &lines)
{
    TRaportFiskalny r = ReadDailyReportHeader(lines);
    if (r.Numer.isEmpty())
        throw TAppError(u"Plik %1 nie zawiera raportu fiskalnego dobowego."_s.arg(lines.FileName()));
    return r;
}

TDailyFigures ReadDailyFigures(const TReportText &lines, qsizetype start)
{
    TDailyFigures f;
    for (int l = 0; l < PtuLetters; ++l)
        f.Rates[l] = ParseRate(Require(lines, start + FirstRateLine + l));
    const QString dateLine = Require(lines, start + DateLine);
    f.Number = static_cast<qint32>(ParseAmount(dateLine, AmountColumn));
    f.Date = ParseReportDate(Columns(dateLine, 1, DateColumns), lines.FileName());

    // Each letter's amounts go to TaxedRow or UntaxedRow according to that letter's rate in this
    // same report.
    const auto rowOf = [&f](int letter) { return IsTaxedRate(f.Rates[letter]) ? TaxedRow : UntaxedRow; };
    qsizetype k = start + FirstSalesLine;
    QString scratch;
    for (; k < lines.Count() && lines.StartsWith(k, u'S'); ++k) {
        const QStringView line = lines.LineView(k, scratch);
        const int letter = PtuLetterIndex(ColumnChar(line, SalesLetterColumn));
        // A line whose letter column holds no VAT letter adds nothing; amounts of the same letter
        // on several lines add up.
        if (letter >= 0)
            f.Sales[rowOf(letter)][letter].Netto += ParseAmount(line, AmountColumn);
    }
    for (; k < lines.Count() && lines.StartsWith(k, u'K'); ++k) {
        const QStringView line = lines.LineView(k, scratch);
        const int letter = PtuLetterIndex(ColumnChar(line, TaxLetterColumn));
        if (letter >= 0)
            f.Sales[rowOf(letter)][letter].PTU += ParseAmount(line, AmountColumn);
    }
    // The line after the last K line must exist, though only the line after it, the report sum, is
    // read.
    const qsizetype t = k;
    Require(lines, t);
    f.ReportSum = ParseAmount(Require(lines, t + 1), AmountColumn);

    qsizetype c = t + 2;
    const QString cancelled = Require(lines, c);
    // A line starting with P holds the cancelled receipts and moves the receipt count and every
    // later line down by one. An E at the amount column sets CancelledOverflow, and then no value
    // is read.
    if (cancelled.startsWith(u'P')) {
        f.HasCancelled = true;
        f.CancelledCount = static_cast<qint32>(ReadDigits(cancelled, CancelledCountColumn));
        f.CancelledOverflow = ColumnChar(cancelled, AmountColumn) == u'E';
        if (!f.CancelledOverflow)
            f.CancelledValue = ParseAmount(cancelled, AmountColumn);
        ++c;
    }
    f.ReceiptCount = ParseAmount(Require(lines, c), AmountColumn);
    f.RamCleared = Require(lines, c + RamClearLineAfterCount).contains(u"ZEROWANIE");

    const qsizetype w = FindLineStartingWith(lines, c + CurrencySearchAfterCount, u'W');
    f.HasCurrency = w >= 0;
    if (f.HasCurrency)
        ReadCurrency(lines, w, f.Currency, f.CurrencyNote);
    return f;
}

void AddDailyFigures(const TDailyFigures &f, TReportSums &sums, TStawkiPTU &rates)
{
    // Rates are overwritten, not added, so the sums carry the rates of the last report added.
    rates.Stawka = f.Rates;
    // A zero RepFromWal is replaced by NoRatesYet before the lowest report number is compared
    // against it.
    if (sums.RepFromWal == 0)
        sums.RepFromWal = NoRatesYet;
    sums.CurrentRep = f.Number;
    sums.CurrRepDate = f.Date;
    if (sums.CurrentRep < sums.RepFromWal) {
        sums.RepFromWal = sums.CurrentRep;
        sums.RepFromDate = sums.CurrRepDate;
    }
    if (sums.CurrentRep > sums.RepToWal) {
        sums.RepToWal = sums.CurrentRep;
        sums.RepToDate = sums.CurrRepDate;
    }
    for (size_t row = 0; row < f.Sales.size(); ++row) {
        for (size_t l = 0; l < f.Sales[row].size(); ++l) {
            sums.PTUSums[row][l].Netto += f.Sales[row][l].Netto;
            sums.PTUSums[row][l].PTU += f.Sales[row][l].PTU;
        }
    }
    sums.ReportSum += f.ReportSum;
    if (f.HasCancelled) {
        sums.ParAnulLb += f.CancelledCount;
        // Once any report's cancelled value has overflowed, ParAnulWar stays at AmountOverflow and
        // later values are no longer added to it.
        if (f.CancelledOverflow)
            sums.ParAnulWar = AmountOverflow;
        else if (sums.ParAnulWar != AmountOverflow)
            sums.ParAnulWar += f.CancelledValue;
    }
    sums.ParLicba += f.ReceiptCount;
    if (f.RamCleared)
        ++sums.ZerRAM;
    // The currency of the last report added wins; a report without a W line clears the currency
    // and sets a note saying there is no entry.
    if (f.HasCurrency) {
        sums.Waluta = f.Currency;
        sums.ZapisWal = f.CurrencyNote;
    } else {
        sums.Waluta.clear();
        sums.ZapisWal = u"brak wpisu waluty ewidencyjnej"_s;
    }
}

void AddDailyReport(const TReportText &lines, TReportSums &sums, TStawkiPTU &rates, qsizetype start)
{
    AddDailyFigures(ReadDailyFigures(lines, start), sums, rates);
}

void ResetSums(TReportSums &sums)
{
    // AllRAM survives the reset, every other field returns to its default, and the three dates
    // start at SumsStartDate.
    const qint32 allRam = sums.AllRAM;
    sums = TReportSums{};
    sums.AllRAM = allRam;
    sums.RepFromDate = sums.RepToDate = sums.CurrRepDate = SumsStartDate;
}

QStringList TitleLines(const TReportText &lines)
{
    QStringList title;
    // Title lines are the leading lines up to the first one wider than PrintWidth; an empty text
    // gives no title lines.
    for (qsizetype i = 0; i < lines.Count() && lines.Length(i) <= PrintWidth; ++i)
        title.append(lines.Line(i));
    return title;
}
