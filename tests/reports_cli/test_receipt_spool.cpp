#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "reports/cli/CliReceiptSpool.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A search of many files whose receipt numbers begin anew in each: the list runs through more
// interleaved streams than the spool reads ahead, with a receipt larger than a window, numbers
// that are prefixes of others, a path past the surrogates and one in a pair of them, and an entry
// with nothing but its empty line. Printed in the order of the entries' text, each with its
// receipt.
TEST(ReceiptSpool, PrintsEveryReceiptInTheOrderOfTheEntries)
{
    constexpr int Files = 90;
    TReceiptSpool spool;
    std::map<QString, QByteArray> expected;   // by entry; QString's own order
    for (int f = 0; f < Files; ++f) {
        QString path = u"/archiwum/2024/%1.txt"_s.arg(f, 4, 10, QLatin1Char('0'));
        if (f == 7)
            path += u"Ａ"_s;
        if (f == 8)
            path += QString::fromUcs4(U"\U0001F600");
        const QString report = u"%1"_s.arg(f + 1, 4, 10, QLatin1Char('0'));
        QStringList entries;
        QByteArray printouts;
        std::vector<qsizetype> sizes;
        for (const QString &number : {u"1"_s, u"10"_s, u"00002"_s, u"00003"_s}) {
            const QString entry = number + u"/"_s + report + u"|"_s + path;
            entries << entry;
            QByteArray receipt = "\n" + entry.toUtf8() + "\n";
            if (f == 11 && number == u"10"_s)
                receipt += QByteArray(100 * 1024, 'x') + "\n";
            printouts += receipt;
            sizes.push_back(receipt.size());
            expected[entry] = receipt;
        }
        const QString empty = u"00099/"_s + report + u"|"_s + path;
        entries << empty;
        printouts += "\n";
        sizes.push_back(1);
        expected[empty] = "\n";
        spool.Keep(entries, printouts, sizes);
    }
    ASSERT_EQ(spool.Count(), Files * 5);

    QByteArray printed;
    spool.EmitAll([&printed](QByteArrayView bytes) { printed += bytes; });
    QByteArray wanted;
    for (const auto &[entry, receipt] : expected)
        wanted += receipt;
    ASSERT_EQ(printed.size(), wanted.size());
    EXPECT_TRUE(printed == wanted);
}

TEST(ReceiptSpool, WithoutEntriesPrintsNothing)
{
    TReceiptSpool spool;
    spool.Keep({}, {}, {});
    int calls = 0;
    spool.EmitAll([&calls](QByteArrayView) { ++calls; });
    EXPECT_EQ(spool.Count(), 0);
    EXPECT_EQ(calls, 0);
}

} // namespace
