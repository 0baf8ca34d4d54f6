#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

#include <QByteArray>

#include "shared/WorkPool.h"

namespace {

// Runs the test body with the number of workers the environment asks for.
class WorkPoolTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { qputenv("PELVARO_WORKERS", QByteArray::number(GetParam())); }
    void TearDown() override { qunsetenv("PELVARO_WORKERS"); }
};

TEST_P(WorkPoolTest, TakesEveryResultInOrder)
{
    std::vector<int> taken;
    const bool all = RunInOrder<int>(
        200, [](int) { return true; },
        [](int i) {
            // Later items finish first, so the order can only come from the pool.
            std::this_thread::sleep_for(std::chrono::microseconds((200 - i) % 7 * 50));
            return i * i;
        },
        [&](int i, int &square) {
            EXPECT_EQ(square, i * i);
            taken.push_back(i);
        });
    EXPECT_TRUE(all);
    ASSERT_EQ(taken.size(), 200U);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(taken[static_cast<size_t>(i)], i);
}

TEST_P(WorkPoolTest, ErrorOfAnItemComesAtItsTurn)
{
    std::vector<int> taken;
    try {
        // Enough items for runs of several, so the failing ones stand inside runs.
        RunInOrder<int>(
            500, [](int) { return true; },
            [](int i) {
                if (i == 17 || i == 30)
                    throw std::runtime_error("item " + std::to_string(i));
                return i;
            },
            [&](int i, int &) { taken.push_back(i); });
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "item 17");
    }
    EXPECT_EQ(taken.size(), 17U);
}

TEST_P(WorkPoolTest, StopEndsBeforeTheNextItemAndBeforeItsError)
{
    std::atomic_int started = 0;
    std::vector<int> taken;
    const bool all = RunInOrder<int>(
        1000, [](int i) { return i < 10; },
        [&](int i) {
            ++started;
            if (i == 10)
                throw std::runtime_error("never seen: the stop comes first");
            return i;
        },
        [&](int i, int &) { taken.push_back(i); });
    EXPECT_FALSE(all);
    EXPECT_EQ(taken.size(), 10U);
    // Only a few runs ahead are ever started.
    EXPECT_LE(started.load(), 10 + 3 * GetParam() * WorkRunLength(1000, GetParam(), 8));
}

// A result is freed by the thread that made it (its heap's own), also when the caller keeps a
// run's results until it asks for the next run.
TEST_P(WorkPoolTest, ResultsAreFreedByTheThreadThatMadeThem)
{
    struct TMade
    {
        std::thread::id Maker = std::this_thread::get_id();
        std::atomic_int *Elsewhere = nullptr;
        TMade() = default;
        TMade(TMade &&other) noexcept : Maker(other.Maker), Elsewhere(std::exchange(other.Elsewhere, nullptr)) {}
        TMade &operator=(TMade &&) = delete;
        ~TMade()
        {
            if (Elsewhere && Maker != std::this_thread::get_id())
                ++*Elsewhere;
        }
    };
    std::atomic_int elsewhere = 0;
    const std::thread::id caller = std::this_thread::get_id();
    int byWorkers = 0;
    RunInOrder<TMade>(
        300, [](int) { return true; },
        [&](int) {
            TMade made;
            made.Elsewhere = &elsewhere;
            return made;
        },
        [&](int, TMade &made) { byWorkers += made.Maker != caller ? 1 : 0; });
    EXPECT_EQ(byWorkers, GetParam() > 1 ? 300 : 0);
    // The last runs stay in their slots until the threads have ended; the caller frees those.
    EXPECT_LE(elsewhere.load(), 3 * GetParam() * WorkRunLength(300, GetParam(), 8));
}

INSTANTIATE_TEST_SUITE_P(Workers, WorkPoolTest, ::testing::Values(1, 2, 4));

} // namespace
