/*
 * Tests how report files become lines. ExpandTabs turns TABs in the first 42 printed columns into
 * blanks up to the next stop. Whatever follows column 42 is read as an exact marker string. Load
 * reads stored bytes in several encodings and line endings into the same lines. The file also
 * checks that a missing file raises TAppError naming the path, and that loading a second file into
 * the same object replaces the first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QStringConverter>
#include <QTemporaryDir>

#include "reports/engine/DailyReport.h"
#include "reports/engine/ReportText.h"
#include "shared/AppError.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString DayFixture = QStringLiteral(PELVARO_TEST_DATA "/reports_engine/day_0045.txt");

struct TExpandCase
{
    const char16_t *in;
    const char16_t *out;
};

class ExpandTabsTest : public ::testing::TestWithParam<TExpandCase> {};

TEST_P(ExpandTabsTest, MovesNextCharacterToTabStop)
{
    EXPECT_EQ(ExpandTabs(QString::fromUtf16(GetParam().in)), QString::fromUtf16(GetParam().out));
}

// Stops are at columns 9, 17 and every eight after. A TAB at column 8 gives one blank and one at
// column 3 gives six, while a TAB at column 43 or later is marker text and stays as it is.
INSTANTIATE_TEST_SUITE_P(Columns, ExpandTabsTest, ::testing::Values(
    TExpandCase{u"\tX", u"        X"},
    TExpandCase{u"1234567\tX", u"1234567 X"},                  // column 8: one space
    TExpandCase{u"AB\t\tC", u"AB              C"},             // stops 9 and 17
    TExpandCase{u"12345678901234567890123456789012345678901\tY",
                u"12345678901234567890123456789012345678901       Y"},  // column 42 reaches 49
    TExpandCase{u"123456789012345678901234567890123456789012\t\t",
                u"123456789012345678901234567890123456789012\t\t"},      // markers untouched
    TExpandCase{u"", u""}));

struct TMarkerCase
{
    const char16_t *rest;
    TMarker marker;
};

class MarkerTest : public ::testing::TestWithParam<TMarkerCase> {};

TEST_P(MarkerTest, RestFromColumn43MustEqualMarker)
{
    const QString line = QString(42, u'x') + QString::fromUtf16(GetParam().rest);
    EXPECT_EQ(TReportText({line}).Marker(0), GetParam().marker);
}

// Only exact equality counts: an extra character after a valid marker, as in "\t\t ", or an empty
// rest gives None.
INSTANTIATE_TEST_SUITE_P(All, MarkerTest, ::testing::Values(
    TMarkerCase{u"\t", TMarker::Start}, TMarkerCase{u" ", TMarker::Sale},
    TMarkerCase{u"\t\t", TMarker::DailyReport}, TMarkerCase{u"  ", TMarker::Receipt},
    TMarkerCase{u"\t ", TMarker::End}, TMarkerCase{u" \t", TMarker::Number},
    TMarkerCase{u"\t\t ", TMarker::None}, TMarkerCase{u"", TMarker::None},
    TMarkerCase{u"x", TMarker::None}, TMarkerCase{u"\t\t\t\t\t\t\t\t\t\t\t", TMarker::None}));

TEST(ReportText, TabInPrintedColumnsShiftsTheMarker)
{
    // TAB at column 3 widens the text by 6, so the stored 36 characters reach column 42.
    const QString line = u"AB\t"_s + QString(33, u'x') + u"\t"_s;
    const TReportText text({line, u"AB\t"_s + QString(34, u'x') + u"\t"_s});
    EXPECT_EQ(text.Marker(0), TMarker::None);
    EXPECT_EQ(text.Marker(1), TMarker::Start);
    EXPECT_EQ(text.Length(1), 43);
    EXPECT_TRUE(text.Line(1).startsWith(u"AB      x"_s));
}

TEST(ReportText, LoadsStoredCopyInWindows1250)
{
    TReportText text;
    text.Load(DayFixture);
    ASSERT_EQ(text.Count(), 37);
    EXPECT_EQ(text.Line(0), u"      SKLEP \"POD LIPĄ\" Sp. z o.o."_s);
    EXPECT_EQ(text.Marker(3), TMarker::Start);
    EXPECT_EQ(text.Line(3).left(21), u"15-03-2024      SKLEP"_s);
    EXPECT_EQ(TitleLines(text).size(), 3);
    // The last line ends with "\t ", the End marker text.
    EXPECT_EQ(text.Line(36).right(2), u"\t "_s);

    QStringList lines{u"stale"_s};
    // LoadReportFile replaces the list's old content instead of appending to it.
    LoadReportFile(DayFixture, lines);
    EXPECT_EQ(lines, text.Lines());
}

struct TEncodingCase
{
    const char *name;
    QByteArray bytes;
};

class ReportEncodingTest : public ::testing::TestWithParam<TEncodingCase> {};

TEST_P(ReportEncodingTest, GivesSameLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"0001.txt"_s);
    TestSupport::WriteFile(path, GetParam().bytes);
    TReportText text;
    text.Load(path);
    EXPECT_EQ(text.Lines(), (QStringList{u"Łódź"_s, QString(), u"żółw"_s}));
}

QByteArray Encoded(QStringConverter::Encoding enc, const QString &text)
{
    // The encoder writes a byte order mark first, so the UTF-8 and UTF-16 cases start with one.
    QStringEncoder encoder(enc, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, ReportEncodingTest,
    ::testing::Values(
        TEncodingCase{"cp1250_crlf", QByteArray("\xa3\xf3\x64\x9f\r\n\r\n\xbf\xf3\xb3w\r\n")},
        TEncodingCase{"cp1250_lone_cr_lf", QByteArray("\xa3\xf3\x64\x9f\n\r\xbf\xf3\xb3w")},
        TEncodingCase{"utf8_bom", Encoded(QStringConverter::Utf8, u"Łódź\r\n\r\nżółw\r\n"_s)},
        TEncodingCase{"utf16le_bom", Encoded(QStringConverter::Utf16LE, u"Łódź\n\nżółw"_s)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReportText, MissingFileNamesIt)
{
    TReportText text;
    try {
        text.Load(u"/nonexistent/2024/03/15/0045.txt"_s);
        FAIL() << "no error";
    } catch (const TAppError &e) {
        // The expected path is in native separators, as the message shows it.
        EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(u"/nonexistent/2024/03/15/0045.txt"_s)));
    }
}

TEST(ReportText, ReusedObjectHoldsOnlyTheLastFile)
{
    QTemporaryDir dir;
    TestSupport::WriteFile(dir.filePath(u"a.txt"_s), QByteArray("one\r\ntwo\r\nthree\r\n"));
    TestSupport::WriteFile(dir.filePath(u"b.txt"_s), QByteArray("x"));
    TReportText text;
    text.Load(dir.filePath(u"a.txt"_s));
    // The second Load replaces both the lines and the file name; nothing of a.txt remains.
    text.Load(dir.filePath(u"b.txt"_s));
    EXPECT_EQ(text.Lines(), QStringList{u"x"_s});
    EXPECT_EQ(text.FileName(), dir.filePath(u"b.txt"_s));
}

} // namespace
