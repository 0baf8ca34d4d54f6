/*
 * Builds the header lines of a sales search that list the media covering a period, and brings a
 * PTU rate text to the fixed form the searches print and compare. For each medium that overlaps
 * d1..d2, a blank line and two lines of dates and report numbers are written. The medium being
 * searched is marked with ">". A medium still open has no end date or last report number to show.
 */
#include "reports/engine/SalesSearch.h"

#include "reports/engine/ReportFormat.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ReportNumberWidth = 4;
constexpr int RateTextMax = 5;
constexpr int RateDecimals = 2;

// Left-justified to four columns, so 12 gives "12  ". A longer number is not cut.
QString ReportNumberText(int n)
{
    return QString::number(n).leftJustified(ReportNumberWidth, u' ');
}

// Turns a date into one integer, year*10000 + month*100 + day, so that comparing keys compares
// days.
int DayKey(const QDate &d)
{
    constexpr int YearFactor = 10000, MonthFactor = 100;
    return d.year() * YearFactor + d.month() * MonthFactor + d.day();
}

} // namespace

QStringList SalesMediaHeader(int mediumNumber, const TDiskLabelList &labels, const QDate &d1, const QDate &d2)
{
    if (labels.Count() == 0)
        return {u" !!! Brak informacji o nośnikach. !!!"_s};
    QStringList out;
    for (const TDiskLabel &label : labels) {
        // A medium is skipped when it starts after the period ends. A closed medium is also
        // skipped when it ended before the period begins. An open medium has no end to test.
        if (label.ReportFromDate > d2 || (label.IsClosed() && label.ReportToDate < d1))
            continue;
        const QString number = QString::number(label.Number);
        // Only before the first medium listed: when that medium starts after d1, a line first says
        // when and on which medium recording began.
        if (out.isEmpty() && DayKey(label.ReportFromDate) > DayKey(d1))
            out << u" Początek rejestracji sprzedaży: "_s + DateText(label.ReportFromDate) + u" - nośnik nr "_s + number;
        out << QString();
        const QString mark = label.Number == mediumNumber ? u">"_s : u" "_s;
        if (label.IsClosed()) {
            out << mark + u"Sprzedaż w okresie od "_s + DateText(label.ReportFromDate) + u" do "_s
                    + DateText(label.ReportToDate) + u" - nośnik nr "_s + number;
            out << u"   Raporty fiskalne od "_s + ReportNumberText(label.ReportFrom) + u" do "_s
                    + ReportNumberText(label.ReportTo);
        } else {
            out << mark + u"Sprzedaż w okresie od "_s + DateText(label.ReportFromDate)
                    + u" do            - nośnik nr "_s + number;
            out << u"   Raporty fiskalne od "_s + ReportNumberText(label.ReportFrom) + u" do"_s;
        }
    }
    return out;
}

// The text gets exactly two decimals after the comma (",00" is added when there is no comma), and
// then its last five characters are kept. For example, "8" gives "8,00", "7,5" gives "7,50",
// "23,456" gives "23,45", and "123,4" becomes "123,40" and then "23,40".
void NormalizeRateText(QString &text)
{
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0) {
        text += u",00"_s;
    } else {
        const qsizetype after = text.size() - comma - 1;
        if (after < RateDecimals)
            text += QString(RateDecimals - after, u'0');
        else
            text.truncate(comma + 1 + RateDecimals);
    }
    if (text.size() > RateTextMax)
        text.remove(0, text.size() - RateTextMax);
}
