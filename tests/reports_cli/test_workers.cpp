/*
 * Runs CLI commands with one worker and with four, set through the PELVARO_WORKERS environment
 * variable, and requires the same status, stdout and stderr from both. The first test covers each
 * multi-copy command on the intact sample. The second damages two copies and checks that four
 * workers still stop at the earlier one.
 */
#include <QByteArray>
#include <QDirIterator>
#include <QFileInfo>

#include "CliFixture.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Every command that works on several copies at once, run with one worker and with four.
class WorkersTest : public CliTest
{
protected:
    TCliRun RunWith(int workers, const QStringList &args) const
    {
        // The variable is set only for this run and removed afterwards, so it never carries over
        // into a run that does not set it.
        qputenv("PELVARO_WORKERS", QByteArray::number(workers));
        TCliRun run = Run(args);
        qunsetenv("PELVARO_WORKERS");
        return run;
    }

    // Output must match byte for byte, which means the workers' results have to come out in a
    // fixed order, not in the order workers finish.
    void ExpectSameWithFourWorkers(const QStringList &args) const
    {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const TCliRun one = RunWith(1, args);
        const TCliRun four = RunWith(4, args);
        EXPECT_EQ(four.Status, one.Status);
        EXPECT_EQ(four.Out, one.Out);
        EXPECT_EQ(four.Err, one.Err);
    }
};

TEST_F(WorkersTest, GiveTheOutputOfOneInTheSameOrder)
{
    const QStringList commands[] = {
        {u"periodic"_s, u"--medium"_s, u"1"_s},
        {u"periodic"_s, u"--medium"_s, u"1"_s, u"--short"_s},
        {u"periodic"_s, u"--all-media"_s, u"--from"_s, u"01-01-2024"_s, u"--to"_s, u"31-12-2024"_s},
        {u"total"_s},
        {u"export"_s, u"--all-printers"_s, u"--from"_s, u"01-01-2024"_s, u"--to"_s, u"31-12-2024"_s},
        {u"summary"_s, u"--from"_s, u"01-01-2024"_s, u"--to"_s, u"31-12-2024"_s},
        {u"search"_s, u"--medium"_s, u"1"_s, u"--name"_s, u"kawa"_s},
        {u"search"_s, u"--medium"_s, u"1"_s, u"--symbol"_s, u"B"_s, u"--receipts"_s},
        {u"search"_s, u"--medium"_s, u"1"_s, u"--rate"_s, u"23"_s},
        {u"verify"_s, u"--medium"_s, u"1"_s},
    };
    for (const QStringList &args : commands) {
        ExpectSameWithFourWorkers(args);
        // Matching output is not enough: on the intact sample the four-worker run must also
        // succeed.
        EXPECT_EQ(RunWith(4, args).Status, 0) << args.join(u' ').toStdString();
    }
}

TEST_F(WorkersTest, StopAtTheFirstDamagedCopyInReportOrder)
{
    const TSampleMedium &medium = Medium(1);
    QStringList copies;
    // Collects every .txt under medium 1 except labels. Sorting by path puts the copies in date
    // folder order.
    QDirIterator it(medium.Folder, {u"*.txt"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.contains(u"etykieta"_s))
            copies << path;
    }
    copies.sort();
    // At least six copies, so that indexes 2 and 5 exist.
    ASSERT_GE(copies.size(), 6);
    // Two copies lose their daily report: the error names the earlier one, and a copy altered
    // after archiving is one finding among the others.
    for (const int k : {2, 5})
        TestSupport::WriteFile(copies.at(k), "no daily report here\r\n");
    ExpectSameWithFourWorkers({u"periodic"_s, u"--medium"_s, u"1"_s});
    const TCliRun run = RunWith(4, {u"periodic"_s, u"--medium"_s, u"1"_s});
    EXPECT_NE(run.Status, 0);
    // The error must name copy 2, the earlier of the two, even when a worker reaches copy 5 first.
    EXPECT_TRUE(run.Err.contains(QFileInfo(copies.at(2)).fileName())) << run.Err;
    ExpectSameWithFourWorkers({u"export"_s, u"--all-printers"_s, u"--from"_s, u"01-01-2024"_s, u"--to"_s, u"31-12-2024"_s});
    ExpectSameWithFourWorkers({u"verify"_s, u"--medium"_s, u"1"_s});
}

} // namespace
