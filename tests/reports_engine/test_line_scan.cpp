#include <gtest/gtest.h>

#include <vector>

#include <QByteArray>
#include <QTemporaryDir>

#include "reports/engine/LineScan.h"
#include "reports/engine/ReportText.h"
#include "shared/CodePage.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Bytes with CR, LF, CR LF and TABs at every place around the 16- and 32-byte steps of the
// vector scan, and a stretch without any.
std::vector<QByteArray> Samples()
{
    std::vector<QByteArray> samples{QByteArray(), "\r", "\n", "\r\n", QByteArray(70, 'x')};
    for (const QByteArray &mark : {QByteArray("\r"), QByteArray("\n"), QByteArray("\r\n"), QByteArray("\t")}) {
        for (int at = 0; at < 70; ++at) {
            QByteArray bytes(72, 'a');
            bytes.replace(at, mark.size(), mark);
            bytes[at % 5 + 50] = '\n';   // a second line end, before or after the first
            samples.push_back(bytes);
        }
    }
    return samples;
}

bool Wanted(char c, bool tabs)
{
    return c == '\r' || c == '\n' || (tabs && c == '\t');
}

TEST(LineScan, FindsWhatAByteByByteWalkFinds)
{
    for (const QByteArray &bytes : Samples()) {
        SCOPED_TRACE(bytes.toPercentEncoding().toStdString());
        const char *data = bytes.constData();
        const qsizetype n = bytes.size();
        for (const bool tabs : {false, true}) {
            std::vector<qsizetype> expected, got;
            for (qsizetype q = 3; q < n; ++q) {
                if (Wanted(data[q], tabs))
                    expected.push_back(q);
            }
            ForEachLineByte(data, n < 3 ? n : 3, n, tabs, [&](qsizetype q) { got.push_back(q); });
            EXPECT_EQ(got, expected) << "tabs " << tabs;
        }
        for (qsizetype from = 0; from <= n; ++from) {
            qsizetype end = from;
            while (end < n && !Wanted(data[end], false))
                ++end;
            ASSERT_EQ(FindLineEnd(data, from, n), end) << "from " << from;
            qsizetype start = from;
            while (start > 0 && !Wanted(data[start - 1], false))
                --start;
            ASSERT_EQ(LineStartBefore(data, from), start) << "to " << from;
        }
    }
}

// The split notes a TAB in the printed columns on its way: lines with a TAB before, at and
// after column 42, at every distance from the scan's steps, expand and carry markers as a line
// given as text does.
TEST(LineScan, SplitLinesExpandAndCarryMarkersAsGivenText)
{
    QStringList lines;
    for (int tab = 0; tab < 44; ++tab) {
        QString line = QString(42, u'a') + u"\t "_s;   // MarkEnd unless a TAB before it moves it
        line[tab] = u'\t';
        lines << line << u"krótka"_s << QString() << QString(tab, u'b') + u"\t"_s;
    }
    QByteArray bytes;
    for (const QString &line : std::as_const(lines))
        bytes += ToCp1250(line) + "\r\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(u"0001.txt"_s);
    TestSupport::WriteFile(path, bytes);

    TReportText stored;
    stored.Load(path);
    const TReportText given(lines);
    ASSERT_EQ(stored.Count(), given.Count());
    for (qsizetype i = 0; i < given.Count(); ++i) {
        SCOPED_TRACE(lines.at(i).toStdString());
        EXPECT_EQ(stored.Line(i), given.Line(i));
        EXPECT_EQ(stored.Marker(i), given.Marker(i));
        EXPECT_EQ(stored.Length(i), given.Length(i));
    }
}

} // namespace
