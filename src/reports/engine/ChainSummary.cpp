/*
 * Folds the rows of daily reports into one line per printer and currency, plus one total per
 * currency. It then renders that summary in three forms: report lines of PrintWidth columns,
 * semicolon-separated CSV, and JSON. SummariseChain first groups the rows with AddRow, then folds
 * each printer line into its currency's total with AddTotal, so the totals never see the rows
 * directly. The CSV and the JSON share Header and Values, whose orders must match column for
 * column.
 */
#include "reports/engine/ChainSummary.h"

#include <functional>

#include "reports/engine/ReportFormat.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr auto Utf8Bom = "\xEF\xBB\xBF";
constexpr auto CsvEnd = u"\r\n";

// Report numbers and dates are kept as pairs: the lowest report number sets FirstReport and its
// date, and the highest sets LastReport and its date. Rows with reports 15, 12 and 20 give first
// 12 and last 20 in whatever order they come. Each medium is listed once, in the order it is first
// seen.
void AddRow(TChainLine &line, const TExportRow &r)
{
    if (line.Reports == 0 || r.Report < line.FirstReport) {
        line.FirstReport = r.Report;
        line.FirstDate = r.Date;
    }
    if (line.Reports == 0 || r.Report > line.LastReport) {
        line.LastReport = r.Report;
        line.LastDate = r.Date;
    }
    ++line.Reports;
    if (!line.Media.contains(r.MediumText))
        line.Media << r.MediumText;
    line.Receipts += r.Receipts;
    for (int l = 0; l < PtuLetters; ++l) {
        line.Sales[l] += r.Sales[l];
        line.Tax[l] += r.Tax[l];
    }
    line.TaxTotal += r.TaxTotal;
    line.Due += r.Due;
}

// Totals take the earliest FirstDate and the latest LastDate over their printers but keep no
// report numbers; Values writes none in their place.
void AddTotal(TChainLine &total, const TChainLine &line)
{
    if (total.Reports == 0 || line.FirstDate < total.FirstDate)
        total.FirstDate = line.FirstDate;
    if (total.Reports == 0 || line.LastDate > total.LastDate)
        total.LastDate = line.LastDate;
    total.Reports += line.Reports;
    total.Receipts += line.Receipts;
    for (int l = 0; l < PtuLetters; ++l) {
        total.Sales[l] += line.Sales[l];
        total.Tax[l] += line.Tax[l];
    }
    total.TaxTotal += line.TaxTotal;
    total.Due += line.Due;
}

// A linear search by device and currency that appends a new line when none matches, so lines keep
// the order in which their pair first appears. The returned reference points into the list and
// holds only until the next append, and each caller uses it at once.
TChainLine &LineOf(QList<TChainLine> &lines, const QString &device, const QString &currency)
{
    for (TChainLine &l : lines) {
        if (l.Device == device && l.Currency == currency)
            return l;
    }
    lines.append(TChainLine{});
    lines.last().Device = device;
    lines.last().Currency = currency;
    return lines.last();
}

QString TextLine(const QString &label, const QString &value)
{
    // Right-aligns the value so the line ends at column PrintWidth; with a label of PrintWidth
    // characters or more, the value is appended without padding.
    return label + value.rightJustified(PrintWidth - label.size(), u' ');
}

void TextBlock(QStringList &out, const TChainLine &l)
{
    // An empty Device marks a currency total, which gets a centred heading instead of the
    // printer's media and report range.
    if (l.Device.isEmpty()) {
        out << CenterText(u"RAZEM "_s + l.Currency) + MarkBlock;
    } else {
        out << l.Device + MarkBlock;
        out << u"Nośniki: "_s + l.Media.join(u", "_s);
        out << u"Raporty: %1 (%2) - %3 (%4)"_s.arg(l.FirstReport)
                   .arg(DateText(l.FirstDate))
                   .arg(l.LastReport)
                   .arg(DateText(l.LastDate));
    }
    out << TextLine(u"LICZBA RAPORTÓW"_s, QString::number(l.Reports));
    for (int i = 0; i < PtuLetters; ++i) {
        // VAT letters with neither sales nor tax are left out of the text, while the CSV and the
        // JSON keep every letter.
        if (l.Sales[i] == 0 && l.Tax[i] == 0)
            continue;
        out << AmountLine(u"SPRZEDAŻ "_s + PtuLetter(i), l.Sales[i]);
        out << AmountLine(u"KWOTA PTU "_s + PtuLetter(i), l.Tax[i]);
    }
    out << AmountLine(u"ŁĄCZNA KWOTA PTU"_s, l.TaxTotal) << AmountLine(u"ŁĄCZNA NALEŻNOŚĆ"_s, l.Due)
        << TextLine(u"ILOŚĆ PARAGONÓW"_s, QString::number(l.Receipts))
        << TextLine(u"WALUTA EWIDENCYJNA"_s, l.Currency) << DashLine();
}

// Each line's values in the order of the CSV header; amounts in their form, none where a total
// has no value (report numbers of several printers).
QStringList Values(const TChainLine &l, const std::function<QString(qint64)> &amount,
                   const std::function<QString(const QString &)> &text, const QString &none)
{
    const bool total = l.Device.isEmpty();
    QStringList v{text(total ? u"Razem"_s : l.Device), text(l.Media.join(u", "_s)), text(l.Currency),
                  QString::number(l.Reports)};
    v << (total ? none : QString::number(l.FirstReport)) << text(IsoDate(l.FirstDate))
      << (total ? none : QString::number(l.LastReport)) << text(IsoDate(l.LastDate)) << QString::number(l.Receipts);
    for (int i = 0; i < PtuLetters; ++i)
        v << amount(l.Sales[i]) << amount(l.Tax[i]);
    v << amount(l.TaxTotal) << amount(l.Due);
    return v;
}

QStringList Header()
{
    QStringList h{u"Drukarka"_s,     u"Nośniki"_s,         u"Waluta"_s,          u"Raporty"_s, u"Pierwszy raport"_s,
                  u"Data pierwszego"_s, u"Ostatni raport"_s, u"Data ostatniego"_s, u"Paragony"_s};
    for (int l = 0; l < PtuLetters; ++l)
        h << u"Sprzedaż "_s + PtuLetter(l) << u"PTU "_s + PtuLetter(l);
    h << u"Łączna kwota PTU"_s << u"Łączna należność"_s;
    return h;
}

} // namespace

TChainSummary SummariseChain(const QList<TExportRow> &rows)
{
    TChainSummary s;
    for (const TExportRow &r : rows)
        AddRow(LineOf(s.Printers, r.Device, r.Currency), r);
    // as_const keeps the loop from detaching Printers; the totals are appended to a different
    // list, so the lines being read never move.
    for (const TChainLine &l : std::as_const(s.Printers))
        AddTotal(LineOf(s.Totals, QString(), l.Currency), l);
    return s;
}

QStringList ChainSummaryText(const TChainSummary &summary, const QString &period)
{
    QStringList out{CenterText(u"ZESTAWIENIE DRUKAREK"_s) + MarkBlock, CenterText(period), DashLine()};
    for (const TChainLine &l : summary.Printers)
        TextBlock(out, l);
    for (const TChainLine &l : summary.Totals)
        TextBlock(out, l);
    return out;
}

QByteArray ChainSummaryCsv(const TChainSummary &summary)
{
    const auto amount = [](qint64 a) { return HundredthsText(a); };
    QString text = Header().join(u';') + CsvEnd;
    // Printer rows come first and the totals follow, all under one header row; every row ends with
    // CRLF, and the whole text is prefixed with Utf8Bom.
    for (const QList<TChainLine> *part : {&summary.Printers, &summary.Totals}) {
        for (const TChainLine &l : *part)
            text += Values(l, amount, CsvField, QString()).join(u';') + CsvEnd;
    }
    return QByteArray(Utf8Bom) + text.toUtf8();
}

QByteArray ChainSummaryJson(const TChainSummary &summary)
{
    const QStringList header = Header();
    const auto objects = [&header](const QList<TChainLine> &lines) {
        QStringList out;
        for (const TChainLine &l : lines) {
            const QStringList v = Values(l, JsonAmount, JsonString, u"null"_s);
            QStringList fields;
            // Field names are taken from Header by index, so each value of Values lands under its
            // CSV column name; the totals' report numbers come out as a bare null.
            for (qsizetype i = 0; i < header.size(); ++i)
                fields << JsonString(header.at(i)) + u": "_s + v.at(i);
            out << u"    {"_s + fields.join(u", "_s) + u"}"_s;
        }
        return out.join(u",\n"_s);
    };
    return (u"{\n  \"drukarki\": [\n"_s + objects(summary.Printers) + u"\n  ],\n  \"razem\": [\n"_s
            + objects(summary.Totals) + u"\n  ]\n}\n"_s)
        .toUtf8();
}
