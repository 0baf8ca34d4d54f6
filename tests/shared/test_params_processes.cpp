/*
 * Checks that two processes storing different groups of parameters in one settings store at the
 * same moment do not wipe out each other's values. The test starts this same binary twice with
 * PELVARO_PARAMS_WRITER set to a role. In each child, the static initializer below sees the
 * variable, runs the writer loop and exits before any test runs. The parent waits for both
 * children, then reads the store back and expects the last round's values from both groups.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QCoreApplication>
#include <QProcess>

#include "shared/AppError.h"
#include "shared/Clock.h"
#include "shared/TDF_Params_class.h"
#include "TestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Its presence switches the binary into writer mode, and its value picks the role: "sarvik" or
// anything else.
constexpr const char *WriterVariable = "PELVARO_PARAMS_WRITER";
// Both writers end on round 25, so the final check expects "COM25", 25, "month 25" and 25.
constexpr int Rounds = 25;
constexpr int ProcessTimeoutMs = 60000;

// One program's side: store its own group again and again in the default store.
int RunWriter(bool sarvik)
{
    // An exception becomes EXIT_FAILURE, so the parent sees a normal exit with a failing code
    // instead of a crash.
    try {
        const TFixedClock clock(QDateTime(QDate(2024, 5, 10), QTime(12, 0)));
        // With an empty first member the default store is used, and the parent aims it at the
        // scratch file through PELVARO_SETTINGS.
        TDF_Params p(sarvik, {{}, &clock, u"/opt/pelvaro"_s});
        for (int i = 1; i <= Rounds; ++i) {
            if (sarvik) {
                p.SetComPort(u"COM%1"_s.arg(i));
                p.SetCurrentDiskNumber(i);
            } else {
                p.SetReportMonth(u"month %1"_s.arg(i));
                p.SetSearchBy(i);
            }
            // Writing every round makes the two processes' writes interleave, so a writer that
            // stored a stale copy of the other group would leave an older value behind.
            p.WriteParams();
        }
        return EXIT_SUCCESS;
    } catch (const std::exception &) {
        return EXIT_FAILURE;
    }
}

// This program started again by the test below as one of the writers: do that job and leave
// before any test runs.
[[maybe_unused]] const bool WriterRan = [] {
    // This runs during static initialization, before gtest runs any test, and std::exit keeps the
    // child from running tests.
    const QByteArray role = qgetenv(WriterVariable);
    if (!role.isEmpty())
        std::exit(RunWriter(role == "sarvik"));
    return false;
}();

TEST(ParamsProcesses, TwoProgramsWritingAtOnceKeepEachOthersValues)
{
    const TestSupport::TScratchSettings store;
    const QString path = store.Name();
    // Both children are started before either is waited on, so their writes overlap.
    QProcess writers[2];
    const char *roles[2] = {"sarvik", "lumeno"};
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PELVARO_SETTINGS"_s, path);
        env.insert(QString::fromLatin1(WriterVariable), QString::fromLatin1(roles[i]));
        writers[i].setProcessEnvironment(env);
        writers[i].setProcessChannelMode(QProcess::ForwardedChannels);
        // The filter "-*" excludes every test as well.
        writers[i].start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=-*"_s});
    }
    for (QProcess &writer : writers) {
        ASSERT_TRUE(writer.waitForFinished(ProcessTimeoutMs));
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer.exitCode(), EXIT_SUCCESS);
    }

    // The store is read through the scratch store's own Open, with no clock and no path.
    const TDF_Params result(true, {[&store] { return store.Open(); }, nullptr, {}});
    EXPECT_EQ(result.ComPort(), u"COM%1"_s.arg(Rounds));
    EXPECT_EQ(result.CurrentDiskNumber(), Rounds);
    EXPECT_EQ(result.ReportMonth(), u"month %1"_s.arg(Rounds));
    EXPECT_EQ(result.SearchBy(), Rounds);
}

} // namespace
