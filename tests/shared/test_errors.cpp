#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// What the boundaries show for an exception: the Polish message of a TAppError, and for the
// library's own exceptions a Polish sentence, never their English what().
TEST(ErrorText, IsPolishForEveryKindOfException)
{
    EXPECT_EQ(ErrorText(TAppError(u"Nie można otworzyć pliku x."_s)), u"Nie można otworzyć pliku x."_s);
    EXPECT_EQ(ErrorText(std::bad_alloc()), OutOfMemoryText());
    EXPECT_EQ(ErrorText(std::bad_array_new_length()), OutOfMemoryText());
    EXPECT_EQ(ErrorText(std::runtime_error("boom")), UnexpectedErrorText());
    EXPECT_EQ(ErrorText(std::out_of_range("TDiskLabelList::Delete")), UnexpectedErrorText());
    EXPECT_TRUE(OutOfMemoryText().contains(u"pamięci"_s));
}

} // namespace
