#include <gtest/gtest.h>

#include <cstring>

#include "shared/LateLibrary.h"

namespace {

struct TLateCase
{
    const char *Soname;
    const char *Function;
    bool Loaded;
    bool Found;
};

class LateLibraryTest : public ::testing::TestWithParam<TLateCase>
{
};

// A library is found by its soname as the program's own are; a missing library or function
// gives nothing, never an error, so that the caller can go without it.
TEST_P(LateLibraryTest, OpensBySonameAndFindsFunctions)
{
#ifdef _WIN32
    GTEST_SKIP() << "nothing is loaded late on Windows";
#else
    const TLateCase c = GetParam();
    const TLateLibrary library(c.Soname);
    EXPECT_EQ(library.Loaded(), c.Loaded);
    using TLength = size_t (*)(const char *);
    const auto function = library.Function<TLength>(c.Function);
    EXPECT_EQ(function != nullptr, c.Found);
    if (function != nullptr && std::strcmp(c.Function, "strlen") == 0) {
        EXPECT_EQ(function("Lumeno"), 6U);
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Cases, LateLibraryTest,
                         ::testing::Values(TLateCase{"libc.so.6", "strlen", true, true},
                                           TLateCase{"libc.so.6", "pelvaro_no_such_function", true, false},
                                           TLateCase{"libpelvaro-no-such-library.so.1", "strlen", false, false}));

} // namespace
