/*
 * Searches one report file's receipts for sale lines matching a name, a PTU symbol or a PTU rate,
 * adding hits to a TSearchOutput shared by all files of a search. Each search reads the file's
 * daily report header for its rates and currency. While the output is still empty, it writes the
 * title, with the media lines for the period, then runs TScan with a match lambda. TScan walks the
 * printouts that start at Start-marked lines, reads each header, and tests the Sale lines of
 * receipts. Emit then either adds a receipt-list entry or formats a result line. The period's
 * dates are read from fixed columns and cached per thread.
 */
#include "reports/engine/SalesSearch.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

#include <QVarLengthArray>

#include "reports/engine/DailyReport.h"
#include "reports/engine/ProjectTypes.h"
#include "reports/engine/Receipts.h"
#include "shared/AppError.h"
#include "shared/PrintedForms.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Where the two dates stand in the period texts (from 1).
constexpr qsizetype NamePeriodFrom = 14, NamePeriodTo = 28;
constexpr qsizetype RatePeriodFrom = 4, RatePeriodTo = 18;
constexpr qsizetype DateChars = 10;
constexpr int ReportNumberDigits = 4;
constexpr int Hundred = 100;
// The widths of the result columns Emit writes: time, receipt number, name, whole part of the rate
// and whole part of the price.
constexpr int TimeWidth = 8, NumberWidth = 7, NameWidth = 42, RateWholeWidth = 2, PriceWholeWidth = 7;
// The numbers of dashes in the rule under FullHeader and under ShortHeader.
constexpr int FullRule = 93, ShortRule = 49;

const QString FullHeader =
    u"  Godzina   Paragon  Nazwa                                       Stawka PTU        Cena  Waluta"_s;
const QString ShortHeader = u"  Godzina   Paragon  Stawka PTU        Cena  Waluta"_s;

using TFits = std::array<bool, PtuLetters>;
// Characters whose upper-case form is more than one character (ß gives SS); a name holding one
// takes the slow, exact way.
bool HasLongUpperForm(char16_t c)
{
    return c == 0x00DF || c == 0x0149 || c == 0x01F0 || c == 0x0390 || c == 0x03B0 || c == 0x0587
        || (c >= 0x1E96 && c <= 0x1E9A) || (c >= 0x1F50 && c <= 0x1FFF) || (c >= 0xFB00 && c <= 0xFB17);
}

// A sale line's name in the form it is compared in, built in a reused buffer.
class TNameForm
{
public:
    // The same as name.toUpper().
    QStringView Upper(QStringView name)
    {
        // ASCII letters are raised directly, and other characters one for one through
        // QChar::toUpper. The first character with a multi-character upper form abandons the
        // buffer and upper-cases the whole name, whose length may then differ.
        constexpr char16_t Ascii = 0x80;
        fBuffer.resize(name.size());
        char16_t *out = reinterpret_cast<char16_t *>(fBuffer.data());
        for (qsizetype k = 0; k < name.size(); ++k) {
            const char16_t c = name[k].unicode();
            if (c < Ascii) {
                out[k] = c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
            } else if (HasLongUpperForm(c)) {
                fBuffer = name.toString().toUpper();
                return fBuffer;
            } else {
                out[k] = QChar::toUpper(c);
            }
        }
        return fBuffer;
    }

    // The same as NormalizePrinterName(name).
    QStringView Printer(QStringView name)
    {
        // Characters for which PrinterNameChar gives 0 are dropped, and the others are replaced by
        // its result. The view covers only the n characters kept.
        fBuffer.resize(name.size());
        char16_t *out = reinterpret_cast<char16_t *>(fBuffer.data());
        qsizetype n = 0;
        for (const QChar ch : name) {
            if (const char16_t c = PrinterNameChar(ch.unicode()))
                out[n++] = c;
        }
        return QStringView(fBuffer).first(n);
    }

private:
    QString fBuffer;
};

QDate PeriodDate(const QString &period, qsizetype column)
{
    // Every file of a search reads the same two dates, and reading a date text is slow: the
    // last few answers are kept, on each thread. Plain data only: mingw-w64 frees a thread's
    // storage before it runs the destructors of its thread_local objects.
    struct TKnown
    {
        std::array<char16_t, DateChars> Text{};
        // Length -1 marks an unused slot, which no text's length can equal.
        qsizetype Length = -1;
        QDate Date;
    };
    static_assert(std::is_trivially_destructible_v<TKnown>);
    constexpr size_t KnownDates = 4;
    thread_local std::array<TKnown, KnownDates> known;
    thread_local size_t next = 0;
    // column counts from 1, as NamePeriodFrom and RatePeriodFrom do.
    const QStringView text = QStringView(period).mid(column - 1, DateChars);
    for (const TKnown &k : known) {
        if (k.Length == text.size() && QStringView(k.Text.data(), k.Length) == text)
            return k.Date;
    }
    const QDate date = ReadDateText(text);
    // A period text that is no valid date stops the search with an error naming the text.
    if (!date.isValid())
        throw TAppError(u"Nieprawidłowa data okresu wyszukiwania „%1”."_s.arg(text));
    // Slots are reused in turn, so the fifth distinct date overwrites the first.
    TKnown &k = known[next];
    std::copy(text.utf16(), text.utf16() + text.size(), k.Text.begin());
    k.Length = text.size();
    k.Date = date;
    next = (next + 1) % KnownDates;
    return date;
}

// The rate of a normalised rate text and the letters of the file that have it.
TFits FittingLetters(const TRaportFiskalny &report, const QString &normalisedRate)
{
    // The rate is compared with each letter's rate from the report header. Several letters may
    // share a rate, and none may have it.
    const qint64 r = ParseAmount(normalisedRate, normalisedRate.size());
    TFits fits{};
    for (int l = 0; l < PtuLetters; ++l)
        fits[l] = report.Stawki.Stawka[l] == r;
    return fits;
}

bool AnyFits(const TFits &fits)
{
    return std::any_of(fits.begin(), fits.end(), [](bool f) { return f; });
}

bool LetterFits(const TFits &fits, QChar letter)
{
    // A character that is no PTU letter gives a negative index and never fits.
    const int l = PtuLetterIndex(letter);
    return l >= 0 && fits[l];
}

// A result line put together on the stack and made a string once: a search of a medium writes
// hundreds of thousands of them.
class TLineText
{
public:
    void Add(QStringView text) { fChars.append(text.utf16(), text.size()); }
    void Add(char16_t c) { fChars.append(c); }
    void Pad(qsizetype count, char16_t c)
    {
        for (qsizetype k = 0; k < count; ++k)
            fChars.append(c);
    }
    // text.leftJustified(width)
    void AddLeftJustified(QStringView text, qsizetype width)
    {
        Add(text);
        Pad(width - text.size(), u' ');
    }
    // QString::number(v).rightJustified(width, pad)
    void AddNumber(qint64 v, qsizetype width, char16_t pad)
    {
        // 24 slots hold the digits and sign of any qint64.
        constexpr int MostChars = 24;
        constexpr unsigned Decimal = 10;
        char16_t digits[MostChars];
        int n = MostChars;
        // The magnitude is taken in unsigned arithmetic, so the lowest qint64 needs no positive
        // counterpart.
        quint64 magnitude = v < 0 ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
        do {
            digits[--n] = static_cast<char16_t>(u'0' + magnitude % Decimal);
            magnitude /= Decimal;
        } while (magnitude != 0);
        if (v < 0)
            digits[--n] = u'-';
        // When the number is wider than width, the count is negative, nothing is padded and the
        // number is not cut.
        Pad(width - (MostChars - n), pad);
        fChars.append(digits + n, MostChars - n);
    }
    // "%.2d": at least two digits, the sign in front.
    void AddTwoDigits(qint64 v)
    {
        // For example, -5 gives "-05" and 7 gives "07".
        if (v < 0)
            Add(u'-');
        AddNumber(v < 0 ? -v : v, 2, u'0');
    }
    QString Text() const { return QString(reinterpret_cast<const QChar *>(fChars.constData()), fChars.size()); }

private:
    static constexpr qsizetype LineChars = 160;
    QVarLengthArray<char16_t, LineChars> fChars;
};

void AddRateAndPrice(TLineText &to, QChar letter, qint64 rate, qint64 price, const QString &currency)
{
    to.Add(letter.unicode());
    to.Add(u' ');
    // Amounts are in hundredths. Rate 2300 gives "23,00", and price 1250 gives "     12,50", the
    // whole part padded to seven columns.
    to.AddNumber(rate / Hundred, RateWholeWidth, u' ');
    to.Add(u',');
    to.AddTwoDigits(rate % Hundred);
    to.Add(u"     ");
    to.AddNumber(price / Hundred, PriceWholeWidth, u' ');
    to.Add(u',');
    to.AddTwoDigits(price % Hundred);
    to.Add(u"  ");
    to.Add(currency);
}

struct TScan
{
    const TReportText &Lines;
    // An optional per-line filter indexed like Lines. When it is null, every Sale line is tested,
    // and when it is set it must cover every line index.
    const std::vector<bool> *MayMatch;
    const TRaportFiskalny &Report;
    const TSearchFile &File;
    // Shared by all files of one search; Emit appends to it.
    TSearchOutput &Out;
    bool ShortLayout = false;

    // match(name, letter) decides on one sale line.
    template <typename Match>
    void Run(const Match &match) const
    {
        bool announced = false;
        QString lastDate;
        TParagon header;
        QString scratch, previous;
        for (qsizetype i = 0; i < Lines.Count(); ++i) {
            if (Lines.Marker(i) != TMarker::Start)
                continue;
            const qsizetype s = i;
            // i, as left by ReadPrintoutHeader, bounds the lines s..i checked for sales, and the
            // outer loop goes on after it.
            ReadPrintoutHeader(Lines, i, header, scratch);
            // Printouts whose header is not a receipt's are passed over.
            if (!header.Paragon)
                continue;
            for (qsizetype j = s; j <= i; ++j) {
                if (Lines.Marker(j) != TMarker::Sale || (MayMatch && !(*MayMatch)[static_cast<size_t>(j)]))
                    continue;
                // ParseSaleLine without a string per line: most lines do not match.
                const QStringView line = Lines.LineView(j, scratch);
                const TSaleLineParts parts = SplitSaleLine(line);
                QStringView name = TrimBlanks(line.first(parts.NameColumns));
                // A sale line with a blank name takes the trimmed previous line as its name. That
                // line is decoded into its own buffer, leaving scratch's current line intact.
                if (name.isEmpty() && j > 0)
                    name = TrimBlanks(Lines.LineView(j - 1, previous));
                if (match(name, parts.Letter))
                    Emit(header, TPozParagonu{name.toString(), parts.Price, parts.Letter}, announced, lastDate);
            }
        }
    }

    void Emit(const TParagon &header, const TPozParagonu &item, bool &announced, QString &lastDate) const
    {
        // In receipt-list mode, an entry such as receipt "57", report "12", path p gives
        // "57/0012|p", and a duplicate adds nothing. With SortReceiptsLater, entries keep their
        // arrival order and a set catches repeats. Otherwise each entry is inserted in sorted
        // place found by binary search.
        if (Out.ReceiptListShown) {
            const QString entry = header.Numer + u"/"_s
                + Report.Numer.rightJustified(ReportNumberDigits, u'0') + u"|"_s + File.Path;
            if (Out.SortReceiptsLater) {
                if (Out.Known.contains(entry))
                    return;
                Out.Known.insert(entry);
                Out.Receipts.append(entry);
            } else {
                const auto at = std::lower_bound(Out.Receipts.begin(), Out.Receipts.end(), entry);
                if (at != Out.Receipts.end() && *at == entry)
                    return;
                Out.Receipts.insert(at, entry);
            }
            if (Out.KeepNewReceipts)
                Out.NewReceipts << entry;
            return;
        }
        // The first hit in this call writes a blank line and the report number. Each change of
        // receipt date then writes the date, the column header and a rule.
        if (!announced) {
            Out.Result << QString() << u"Nr rap. "_s + Report.Numer;
            announced = true;
        }
        if (header.Data != lastDate) {
            Out.Result << u"  Data: "_s + header.Data << (ShortLayout ? ShortHeader : FullHeader)
                       << u"  "_s + QString(ShortLayout ? ShortRule : FullRule, u'-');
            lastDate = header.Data;
        }
        // An item letter that is no PTU letter is shown with rate 0.
        const int l = PtuLetterIndex(item.Stawka);
        const qint64 rate = l >= 0 ? Report.Stawki.Stawka[l] : 0;
        TLineText line;
        line.Add(u"  ");
        line.AddLeftJustified(header.Godzina, TimeWidth);
        line.Add(u"  ");
        line.AddLeftJustified(header.Numer, NumberWidth);
        line.Add(u"  ");
        if (!ShortLayout) {
            line.AddLeftJustified(item.Nazwa, NameWidth);
            line.Add(u"  ");
        }
        AddRateAndPrice(line, item.Stawka, rate, item.Cena, Report.Waluta);
        Out.Result << line.Text();
    }
};

// Stores the title; in the result text too unless the receipt list is shown.
void PutTitle(TSearchOutput &out, const QStringList &title, bool emptyLineAfter)
{
    out.Title = title;
    // In receipt-list mode only Title is set. The result text and TitleLines are left as they are.
    if (out.ReceiptListShown)
        return;
    out.Result += title;
    if (emptyLineAfter)
        out.Result << QString();
    // TitleLines records how many result lines the title took, counting the blank line.
    out.TitleLines = title.size() + (emptyLineAfter ? 1 : 0);
}

QStringList MediaLines(const TSearchFile &file, const QString &period, qsizetype from, qsizetype to)
{
    static const TDiskLabelList NoLabels;
    // A file without labels gets an empty list, which SalesMediaHeader turns into its single "no
    // media information" line.
    return SalesMediaHeader(file.MediumNumber, file.Labels ? *file.Labels : NoLabels,
                            PeriodDate(period, from), PeriodDate(period, to));
}

} // namespace

bool HoldsReportMark(const QStringList &lines)
{
    // Line by line: joining a result of a full medium (200,000 lines and more) first would keep
    // the screen from answering for a tenth of a second; the mark never spans two lines.
    return std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) { return line.contains(u"Nr rap."_s); });
}

QStringList TSearchOutput::TakeResult()
{
    // The report-mark flag and the line count build up over every take, so the result can be
    // handed over in parts while these totals stay known.
    TakenReportMark = TakenReportMark || HoldsReportMark(Result);
    TakenLines += Result.size();
    return std::exchange(Result, {});
}

void SearchByName(const TReportText &lines, const QString &symbol, const QString &rate, const QString &name,
                  const QString &period, bool byPrinterName, bool wholeName, const TSearchFile &file,
                  TSearchOutput &out)
{
    // The same text serves as the daily report header and as the lines scanned.
    SearchByName(TSearchText{lines, lines}, symbol, rate, name, period, byPrinterName, wholeName, file, out);
}

void SearchBySymbol(const TReportText &lines, const QString &symbol, const QString &period,
                    const TSearchFile &file, TSearchOutput &out)
{
    SearchBySymbol(TSearchText{lines, lines}, symbol, period, file, out);
}

void SearchByRate(const TReportText &lines, const QString &rate, const QString &period,
                  const TSearchFile &file, TSearchOutput &out)
{
    SearchByRate(TSearchText{lines, lines}, rate, period, file, out);
}

QString LettersOfRate(const TRaportFiskalny &report, const QString &rate)
{
    QString rateText = rate;
    // For example, "23" becomes "23,00", and the letters whose rate equals it are returned in
    // letter order, possibly none.
    NormalizeRateText(rateText);
    const TFits fits = FittingLetters(report, rateText);
    QString letters;
    for (int l = 0; l < PtuLetters; ++l) {
        if (fits[l])
            letters += PtuLetter(l);
    }
    return letters;
}

void SearchByName(const TSearchText &text, const QString &symbol, const QString &rate, const QString &name,
                  const QString &period, bool byPrinterName, bool wholeName, const TSearchFile &file,
                  TSearchOutput &out)
{
    const TRaportFiskalny report = ReadDailyReportHeader(text.Header);
    QString rateText = rate;
    TFits fits{};
    if (!rate.isEmpty()) {
        NormalizeRateText(rateText);
        fits = FittingLetters(report, rateText);
        // A rate that no letter of this file has ends the search for this file before any title is
        // written, so the title waits for a file that has it.
        if (!AnyFits(fits))
            return;
    }
    if (out.ResultEmpty()) {
        QStringList title;
        const QString quoted = u"\""_s + name + u"\""_s;
        if (byPrinterName)
            title << (wholeName ? u"Sprzedaż towaru wg nazwy w bazie towarowej drukarki"_s
                                : u"Sprzedaż towaru wg fragmentu nazwy w bazie towarowej drukarki"_s)
                  << name;
        else
            title << (wholeName ? u"Sprzedaż towaru "_s : u"Sprzedaż towarów, w których nazwie występuje "_s) + quoted;
        if (!symbol.isEmpty())
            title << u"i symbolu stawki PTU "_s + symbol;
        if (!rate.isEmpty())
            title << u"i stawki PTU "_s + rateText + u"%"_s;
        title << period;
        title += MediaLines(file, period, NamePeriodFrom, NamePeriodTo);
        PutTitle(out, title, false);
    }
    // A printer-name search compares the name as given with the printer form of each name.
    // Otherwise both sides are upper-cased. A whole-name search needs equality, and a fragment
    // search needs containment, where an empty fragment matches nothing.
    const QString wanted = byPrinterName ? name : name.toUpper();
    // Only the first character of the symbol is compared.
    const QChar symbolLetter = symbol.isEmpty() ? QChar() : symbol.front();
    // The short layout, without a name column, is used only for a whole-name search of ordinary
    // names, where every hit's name equals the title's name up to case.
    const TScan scan{text.Scan, text.MayMatch, report, file, out, !byPrinterName && wholeName};
    TNameForm forms;
    scan.Run([&](QStringView name, QChar letter) {
        if (!symbol.isEmpty() && symbolLetter != letter)
            return false;
        if (!rate.isEmpty() && !LetterFits(fits, letter))
            return false;
        const QStringView form = byPrinterName ? forms.Printer(name) : forms.Upper(name);
        return wholeName ? form == wanted : (!wanted.isEmpty() && form.contains(wanted));
    });
}

void SearchBySymbol(const TSearchText &text, const QString &symbol, const QString &period,
                    const TSearchFile &file, TSearchOutput &out)
{
    if (out.ResultEmpty()) {
        QStringList title{u"Sprzedaż towaru w stawce "_s + symbol + u" "_s + period};
        title += MediaLines(file, period, NamePeriodFrom, NamePeriodTo);
        PutTitle(out, title, true);
    }
    const QString wanted = symbol.toUpper();
    const TRaportFiskalny report = ReadDailyReportHeader(text.Header);
    const TScan scan{text.Scan, text.MayMatch, report, file, out, false};
    // A symbol that is not one character long matches nothing.
    scan.Run([&](QStringView, QChar letter) { return wanted.size() == 1 && wanted.front() == letter; });
}

void SearchByRate(const TSearchText &text, const QString &rate, const QString &period,
                  const TSearchFile &file, TSearchOutput &out)
{
    QString rateText = rate;
    NormalizeRateText(rateText);
    // Unlike SearchByName, the title is written before the rate is checked against this file's
    // letters.
    if (out.ResultEmpty()) {
        QStringList title{u"Sprzedaż towaru w stawce "_s + rateText + u"% "_s + period};
        title += MediaLines(file, period, RatePeriodFrom, RatePeriodTo);
        PutTitle(out, title, true);
    }
    const TRaportFiskalny report = ReadDailyReportHeader(text.Header);
    const TFits fits = FittingLetters(report, rateText);
    // No letter of this file has the rate, so the file adds no hits.
    if (!AnyFits(fits))
        return;
    const TScan scan{text.Scan, text.MayMatch, report, file, out, false};
    scan.Run([&](QStringView, QChar letter) { return LetterFits(fits, letter); });
}
