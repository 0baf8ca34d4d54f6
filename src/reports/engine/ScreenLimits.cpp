/*
 * Rejects, with a Polish TAppError, a browse or a search result too large for a report tab; both
 * checks compare against ScreenTextLimit.
 */
#include "reports/engine/ScreenLimits.h"

#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 Megabyte = 1'000'000;

// Rounds up to whole decimal megabytes, so 120,000,001 bytes shows as 121 MB, never below the
// limit it broke.
qint64 Megabytes(qint64 size)
{
    return (size + Megabyte - 1) / Megabyte;
}

} // namespace

void RequireScreenBrowseSize(qint64 reportBytes)
{
    // Strictly greater: exactly ScreenTextLimit bytes still passes.
    if (reportBytes > ScreenTextLimit)
        throw TAppError(u"Wybrany zakres obejmuje %1 MB kopii wydruków, a okno raportu pomieści najwyżej %2 MB. "
                        u"Wybierz mniejszy zakres raportów albo zapisz raport programem lumeno-cli."_s
                            .arg(Megabytes(reportBytes))
                            .arg(ScreenTextLimit / Megabyte));
}

void RequireScreenResultSize(qint64 resultChars)
{
    if (resultChars > ScreenTextLimit)
        throw TAppError(u"Wynik wyszukiwania przekracza %1 MB tekstu, więcej niż pomieści okno raportu. "
                        u"Zawęź okres lub kryteria wyszukiwania albo zapisz wynik programem lumeno-cli."_s
                            .arg(ScreenTextLimit / Megabyte));
}
