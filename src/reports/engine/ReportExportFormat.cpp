/*
 * Renders export rows and summaries as CSV or JSON text. RowValues gives one row's fields in
 * ExportHeader's order, either JSON-quoted or CSV-escaped, with amounts formatted by the caller's
 * function. ExportCsv joins each row with semicolons and CR LF after a byte-order mark. ExportJson
 * pairs each value with its header name into an object and adds one JsonSummary object per
 * summary.
 */
#include "reports/engine/ReportExport.h"

#include <functional>

#include "shared/PrintedForms.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int HexBase = 16;
constexpr int EscapeDigits = 4;
constexpr char16_t FirstPrintable = 0x20;
constexpr auto Utf8Bom = "\xEF\xBB\xBF";
constexpr auto CsvEnd = u"\r\n";

QString CsvAmount(qint64 amount)
{
    // An overflow becomes an empty CSV field; other amounts use HundredthsText with its default
    // separator.
    return amount == AmountOverflow ? QString() : HundredthsText(amount);
}

// Each row's values in the header's order; amounts already in their form.
QStringList RowValues(const TExportRow &r, const std::function<QString(qint64)> &amount, bool quoted)
{
    const auto text = [quoted](const QString &t) { return quoted ? JsonString(t) : CsvField(t); };
    QStringList v{text(r.Device), text(r.MediumText), QString::number(r.Report), text(IsoDate(r.Date)),
                  text(r.Currency)};
    for (int l = 0; l < PtuLetters; ++l) {
        v << text(RateText(r.Rates[l])) << amount(r.Sales[l]);
        // An untaxed letter gets null in JSON or an empty field in CSV instead of its Tax value.
        // This keeps three fields per letter, matching the header.
        v << (IsTaxedRate(r.Rates[l]) ? amount(r.Tax[l]) : (quoted ? u"null"_s : QString()));
    }
    v << amount(r.TaxTotal) << amount(r.Due) << QString::number(r.Receipts) << QString::number(r.Cancelled)
      << amount(r.CancelledValue) << (r.RamCleared ? u"1"_s : u"0"_s);
    return v;
}

// An object keyed A..G, each value taken from amount(letter index).
QString JsonLetters(const std::function<qint64(int)> &amount)
{
    QStringList parts;
    for (int l = 0; l < PtuLetters; ++l)
        parts << JsonString(PtuLetter(l)) + u": "_s + JsonAmount(amount(l));
    return u"{"_s + parts.join(u", "_s) + u"}"_s;
}

// Taxed and exempt sales come from the two rows of PTUSums, and PTU only from the taxed row.
QString JsonSummary(const TExportSummary &s)
{
    const TReportSums &sums = s.Sums;
    QStringList media;
    for (const QString &m : s.Media)
        media << JsonString(m);
    QStringList f;
    f << u"\"Drukarka\": "_s + JsonString(s.Device) << u"\"Nośniki\": ["_s + media.join(u", "_s) + u"]"_s
      << u"\"Waluta\": "_s + JsonString(sums.Waluta) << u"\"Zapis waluty\": "_s + JsonString(sums.ZapisWal)
      << u"\"Od\": "_s + JsonString(IsoDate(sums.RepFromDate)) << u"\"Do\": "_s + JsonString(IsoDate(sums.RepToDate))
      << u"\"Raport od\": "_s + QString::number(sums.RepFromWal) << u"\"Raport do\": "_s + QString::number(sums.RepToWal)
      << u"\"Sprzedaż opodatkowana\": "_s + JsonLetters([&](int l) { return sums.PTUSums[TaxedRow][l].Netto; })
      << u"\"Sprzedaż zwolniona\": "_s + JsonLetters([&](int l) { return sums.PTUSums[UntaxedRow][l].Netto; })
      << u"\"PTU\": "_s + JsonLetters([&](int l) { return sums.PTUSums[TaxedRow][l].PTU; })
      << u"\"Łączna kwota PTU\": "_s + JsonAmount(sums.PTUSum)
      << u"\"Łączna należność\": "_s + JsonAmount(sums.ReportSum)
      << u"\"Paragony\": "_s + QString::number(sums.ParLicba)
      << u"\"Anulowane paragony\": "_s + QString::number(sums.ParAnulLb)
      << u"\"Kwota anulowanych\": "_s + JsonAmount(sums.ParAnulWar)
      << u"\"Zerowania RAM\": "_s + QString::number(sums.ZerRAM);
    return u"    {"_s + f.join(u", "_s) + u"}"_s;
}

} // namespace

// The order here must match RowValues field for field, since ExportJson pairs header.at(i) with
// values.at(i).
QStringList ExportHeader()
{
    QStringList h{u"Drukarka"_s, u"Nośnik"_s, u"Raport"_s, u"Data"_s, u"Waluta"_s};
    for (int l = 0; l < PtuLetters; ++l)
        h << u"Stawka "_s + PtuLetter(l) << u"Sprzedaż "_s + PtuLetter(l) << u"PTU "_s + PtuLetter(l);
    h << u"Łączna kwota PTU"_s << u"Łączna należność"_s << u"Paragony"_s << u"Anulowane paragony"_s
      << u"Kwota anulowanych"_s << u"Zerowanie RAM"_s;
    return h;
}

QString RateText(qint64 rate)
{
    if (rate == RateUnused)
        return u"-"_s;
    if (rate == RateExempt)
        return u"SP.ZW.PTU"_s;
    // Any other value is taken as hundredths of a percent.
    return HundredthsText(rate) + u'%';
}

QString CsvField(const QString &text)
{
    // Text without a separator, quote or line break is returned unchanged. Otherwise inner quotes
    // are doubled and the field is wrapped, so a"b becomes "a""b".
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

QString JsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\' + QString(c);
        else if (c.unicode() < FirstPrintable)
            out += u"\\u"_s + QString::number(c.unicode(), HexBase).rightJustified(EscapeDigits, u'0');
        else
            out += c;
    }
    out += u'"';
    return out;
}

QString JsonAmount(qint64 amount)
{
    // Amounts are JSON strings with a dot, not JSON numbers, so no precision is lost.
    return amount == AmountOverflow ? u"null"_s : u'"' + HundredthsText(amount, u'.') + u'"';
}

QString IsoDate(const QDate &date)
{
    return date.toString(u"yyyy-MM-dd"_s);
}

QByteArray ExportCsv(const QList<TExportRow> &rows)
{
    QString text = ExportHeader().join(u';') + CsvEnd;
    for (const TExportRow &r : rows)
        text += RowValues(r, CsvAmount, false).join(u';') + CsvEnd;
    return QByteArray(Utf8Bom) + text.toUtf8();
}

QByteArray ExportJson(const TExportResult &result)
{
    const QStringList header = ExportHeader();
    QStringList rows;
    for (const TExportRow &r : result.Rows) {
        const QStringList values = RowValues(r, JsonAmount, true);
        QStringList fields;
        for (qsizetype i = 0; i < header.size(); ++i)
            fields << JsonString(header.at(i)) + u": "_s + values.at(i);
        rows << u"    {"_s + fields.join(u", "_s) + u"}"_s;
    }
    QStringList summaries;
    for (const TExportSummary &s : result.Summaries)
        summaries << JsonSummary(s);
    // The layout is built by hand: one row or summary object per line, inside the "wiersze" and
    // "podsumowanie" arrays.
    const QString text = u"{\n  \"wiersze\": [\n"_s + rows.join(u",\n"_s) + u"\n  ],\n  \"podsumowanie\": [\n"_s
        + summaries.join(u",\n"_s) + u"\n  ]\n}\n"_s;
    return text.toUtf8();
}
