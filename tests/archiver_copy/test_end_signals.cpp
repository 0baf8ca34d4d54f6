/*
 * Tests WatchEndSignals, which turns end requests into a call of onEnd on the event loop. On
 * Windows only the setting up is checked. Elsewhere each case raises real signals at the test
 * process and pumps the event loop until the callback runs, with SIGHUP watched for a session but
 * left at its default for a service.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>

#include "archiver/copy/EndSignals.h"

#ifdef Q_OS_WIN

TEST(EndSignalsTest, ServiceWatchesTheConsoleEvents)
{
    QObject owner;
    EXPECT_TRUE(WatchEndSignals(&owner, [] {}, TEndRequests::Service));
    EXPECT_TRUE(WatchEndSignals(&owner, [] {}, TEndRequests::Session));
    GTEST_SKIP() << "the handlers are set, not run: Windows has no signals to raise, and a console "
                    "event needs a console, which the test run has not";
}

#else

namespace {

bool HasDefaultAction(int signal)
{
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    // Reads the current action without changing it, the new action being null.
    return current.sa_handler == SIG_DFL;
}

// Each case gets the signals back at their default action, as the test program started.
class EndSignalsTest : public ::testing::Test
{
protected:
    // Run before and after each case so a handler installed by one case never answers another's
    // signal.
    void SetUp() override { RestoreDefaults(); }
    void TearDown() override { RestoreDefaults(); }
    static void RestoreDefaults()
    {
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            ::signal(signal, SIG_DFL);
    }
    // Raises signal and runs the event loop until onEnd has run, for a few seconds at most.
    bool EndsOn(int signal)
    {
        ::raise(signal);
        const QDeadlineTimer deadline(5000);
        // Waits in slices of 50 ms for five seconds at most.
        while (fEnds == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Exactly one call passes; a second would fail.
        return fEnds == 1;
    }

    QObject fOwner;
    int fEnds = 0;
};

} // namespace

TEST_F(EndSignalsTest, SessionEndRunsOnTheEventLoop)
{
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        fEnds = 0;
        // A fresh owner and a reset counter each round.
        QObject owner;
        ASSERT_TRUE(WatchEndSignals(&owner, [this] { ++fEnds; }));
        EXPECT_TRUE(EndsOn(signal));
    }
}

TEST_F(EndSignalsTest, ServiceLeavesTheHangUpAlone)
{
    ASSERT_TRUE(WatchEndSignals(&fOwner, [this] { ++fEnds; }, TEndRequests::Service));
    EXPECT_TRUE(HasDefaultAction(SIGHUP));
    EXPECT_FALSE(HasDefaultAction(SIGTERM));
    EXPECT_FALSE(HasDefaultAction(SIGINT));
    // Only SIGTERM is raised: SIGHUP at its default action would end the test process.
    EXPECT_TRUE(EndsOn(SIGTERM));
}

#endif
