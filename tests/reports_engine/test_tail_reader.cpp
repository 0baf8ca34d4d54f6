#include <gtest/gtest.h>

#include <functional>

#include <QTemporaryDir>

#include "Fixtures.h"
#include "reports/engine/DailyReport.h"
#include "reports/engine/ReportText.h"
#include "shared/AppError.h"
#include "shared/CodePage.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The tail reader's first read from the end of a copy.
constexpr qsizetype FirstBlock = 8 * 1024;

QByteArray Encode(const QStringList &lines, const QByteArray &eol, bool lastEol = true)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        bytes += ToCp1250(lines.at(i));
        if (lastEol || i + 1 < lines.size())
            bytes += eol;
    }
    return bytes;
}

// Receipts of a day, about `bytes` long once stored.
QStringList Receipts(qsizetype bytes)
{
    QStringList lines;
    qsizetype size = 0;
    for (int n = 1; size < bytes; ++n) {
        const QStringList p = Fx::Printout(u"15-03-2024"_s, QString::number(n).rightJustified(5, u'0'), u"12:00:00"_s,
                                           true, {{u"Kawa ziarnista"_s, u"1*19,99"_s, u"19,99"_s, u'A'},
                                                  {u"Chleb żytni"_s, u"2*4,50"_s, u"9,00"_s, u'B'}});
        for (const QString &line : p)
            size += line.size() + 2;
        lines += p;
    }
    return lines;
}

QStringList Day()
{
    Fx::TBlock b;
    b.Sales = {{u'A', u"19,99"_s}, {u'B', u"9,00"_s}};
    b.Taxes = {{u'A', u"3,74"_s}, {u'B', u"0,67"_s}};
    b.Total = u"28,99"_s;
    b.Cancelled = {{2, u"5,00"_s}};
    b.Receipts = 2;
    return Fx::Block(b);
}

// A plain line of the given length that carries no marker.
QString Plain(qsizetype length)
{
    return QString(length, u'x');
}

// Before + day + after, with `after` grown by a plain line so that the file is `size` long (the
// day's first line then stands where the caller has put it relative to the end).
QByteArray Sized(const QStringList &before, const QStringList &after, const QByteArray &eol, qsizetype size)
{
    const QByteArray head = Encode(before + Day() + after, eol);
    const qsizetype missing = size - head.size() - eol.size();
    return head + Encode({Plain(std::max<qsizetype>(missing, 0))}, eol);
}

// A file whose marker line starts `inside` bytes before the first block's edge, so the first read
// from the end cuts it.
QByteArray MarkerAcrossEdge(const QByteArray &eol, qsizetype inside)
{
    const QStringList before = Receipts(40000);
    const qsizetype markerAt = Encode(before, eol).size();
    return Sized(before, {}, eol, markerAt + inside + FirstBlock);
}

// The edge of the first block falls between the CR and the LF ending the line before the marker.
QByteArray EdgeInsideCrLf()
{
    const QStringList before = Receipts(40000);
    const qsizetype markerAt = Encode(before, "\r\n").size();
    return Sized(before, {}, "\r\n", markerAt - 1 + FirstBlock);
}

// The marker line with a TAB in its printed columns: stored 37 characters reach column 42 only
// once the TAB is expanded; after the day, a line that looks marked before expansion and is not.
QByteArray TabsBeforeMarkers()
{
    QStringList day = Day();
    day[0] = u"RAPORT\t"_s + QString(34, u'F') + u"\t\t"_s;
    const QStringList decoy{u"AB\t"_s + QString(33, u'x') + u"\t\t"_s};
    return Encode(Receipts(50000) + day + decoy, "\r\n");
}

struct TTailCase
{
    const char *name;
    std::function<QByteArray()> bytes;
    bool partial;   // the tail reader holds less than the whole file
};

// What a daily-report reader makes of the text: the header and the sums of its block, or the
// error that stopped it. The block's line index counts from the first line of the file.
QString Outcome(const TReportText &text, qsizetype skipped)
{
    try {
        const TRaportFiskalny r = ReadDailyReportHeader(text);
        QString out = u"B=%1 Numer=%2 Data=%3 Waluta=%4 Zapis=%5 Stawki="_s.arg(r.Numer.isEmpty() ? -1 : r.ixPocz + skipped)
                          .arg(r.Numer, r.Data, r.Waluta, r.ZapisWal);
        for (const qint64 rate : r.Stawki.Stawka)
            out += QString::number(rate) + u' ';
        if (r.Numer.isEmpty())
            return out;
        TReportSums sums;
        ResetSums(sums);
        TStawkiPTU rates;
        AddDailyReport(text, sums, rates, r.ixPocz);
        out += u" Sum=%1 Par=%2 Anul=%3/%4 Rep=%5 %6 Ram=%7 Wal=%8 %9 PTU="_s.arg(sums.ReportSum)
                   .arg(sums.ParLicba)
                   .arg(sums.ParAnulLb)
                   .arg(sums.ParAnulWar)
                   .arg(sums.CurrentRep)
                   .arg(sums.CurrRepDate.toString(Qt::ISODate))
                   .arg(sums.ZerRAM)
                   .arg(sums.Waluta, sums.ZapisWal);
        for (const auto &row : sums.PTUSums) {
            for (const TSumRecord &s : row)
                out += u"%1/%2 "_s.arg(s.Netto).arg(s.PTU);
        }
        return out;
    } catch (const TAppError &e) {
        return u"error: "_s + e.Message();
    }
}

class TailReaderTest : public ::testing::TestWithParam<TTailCase> {};

TEST_P(TailReaderTest, HoldsTheLinesOfTheWholeFileFromTheDailyReportOn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"0045.txt"_s);
    TestSupport::WriteFile(path, GetParam().bytes());
    TReportText whole, tail;
    whole.Load(path);
    tail.LoadTail(path);

    const qsizetype skipped = whole.Count() - tail.Count();
    ASSERT_GE(skipped, 0);
    EXPECT_EQ(skipped > 0, GetParam().partial);
    for (qsizetype i = 0; i < tail.Count(); ++i) {
        ASSERT_EQ(tail.Line(i), whole.Line(skipped + i)) << "line " << i;
        ASSERT_EQ(tail.Marker(i), whole.Marker(skipped + i)) << "line " << i;
        ASSERT_EQ(tail.Length(i), whole.Length(skipped + i)) << "line " << i;
    }
    if (tail.Count() > 0) {
        EXPECT_EQ(tail.LineNumber(0), skipped + 1);
    }
    EXPECT_EQ(Outcome(tail, skipped), Outcome(whole, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Copies, TailReaderTest,
    ::testing::Values(
        TTailCase{"no_daily_report_crlf", [] { return Encode(Receipts(60000), "\r\n"); }, false},
        TTailCase{"no_daily_report_lf", [] { return Encode(Receipts(60000), "\n"); }, false},
        TTailCase{"marker_in_first_block_crlf",
                  [] { return Encode(Receipts(60000) + Day() + Receipts(500), "\r\n"); }, true},
        TTailCase{"marker_in_first_block_lf", [] { return Encode(Receipts(60000) + Day(), "\n"); }, true},
        TTailCase{"marker_across_block_edge_crlf", [] { return MarkerAcrossEdge("\r\n", 20); }, true},
        TTailCase{"marker_across_block_edge_lf", [] { return MarkerAcrossEdge("\n", 20); }, true},
        TTailCase{"marker_line_starts_at_block_edge", [] { return MarkerAcrossEdge("\n", 0); }, true},
        TTailCase{"block_edge_inside_crlf", EdgeInsideCrLf, true},
        TTailCase{"marker_far_from_the_end",
                  [] { return Encode(Receipts(60000) + Day() + Receipts(40000), "\r\n"); }, true},
        TTailCase{"two_daily_reports",
                  [] { return Encode(Receipts(30000) + Day() + Receipts(30000) + Day(), "\r\n"); }, true},
        TTailCase{"marker_at_the_very_end_newline",
                  [] { return Encode(Receipts(60000) + Day().first(1), "\r\n"); }, true},
        TTailCase{"marker_at_the_very_end_no_newline",
                  [] { return Encode(Receipts(60000) + Day().first(1), "\r\n", false); }, true},
        TTailCase{"block_cut_short", [] { return Encode(Receipts(60000) + Day().first(14), "\n", false); }, true},
        TTailCase{"tabs_before_markers", TabsBeforeMarkers, true},
        TTailCase{"lone_cr_line_ends", [] { return Encode(Receipts(60000) + Day(), "\r"); }, true},
        TTailCase{"one_byte", [] { return QByteArray("x"); }, false},
        TTailCase{"one_line_without_newline",
                  [] { return Encode({Fx::Marked(u"RAPORT"_s, u"\t\t"_s)}, "\n", false); }, false},
        TTailCase{"one_long_line_without_newline", [] { return Encode({Plain(50000)}, "\n", false); }, false},
        TTailCase{"utf8_with_byte_order_mark",
                  [] {
                      QByteArray bytes("\xEF\xBB\xBF");
                      bytes += Encode(Receipts(60000) + Day(), "\r\n");
                      return bytes;
                  },
                  false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TailReader, RefusesWhatTheWholeLoadRefuses)
{
    QTemporaryDir dir;
    for (const QString &name : {u"missing.txt"_s, u"folder"_s}) {
        if (name == u"folder"_s)
            QDir(dir.path()).mkdir(name);
        const QString path = dir.filePath(name);
        QString wholeError, tailError;
        TReportText text;
        try {
            text.Load(path);
        } catch (const TAppError &e) {
            wholeError = e.Message();
        }
        try {
            text.LoadTail(path);
        } catch (const TAppError &e) {
            tailError = e.Message();
        }
        EXPECT_FALSE(wholeError.isEmpty()) << name.toStdString();
        EXPECT_EQ(tailError, wholeError);
    }
}

} // namespace
