#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>

#include "reports/engine/PeriodicReport.h"
#include "shared/Clock.h"
#include "shared/TDiskLabel_class.h"

// The medium the report builders are tested on, and the day copies it is made of.
namespace Bx {

inline const QString Device = QStringLiteral("ABC 12345678");
inline const QString Dashes(42, u'-');

// A day copy: shop title, receipts 12..14 (13 a non-fiscal printout in between), daily report.
QStringList DayLines(int number, const QString &date, const QString &currency);
// Writes the day copy into its date folder under medium; returns its path.
QString WriteDay(const QString &medium, int number, const QString &date, const QString &currency = QStringLiteral("PLN"));
// The lines "#hh:mm:ss" that close each summary.
QStringList SummaryTimes(const QStringList &lines);

} // namespace Bx

// Medium 002 of ABC 12345678: the labels of media 1 (closed) and 2 (open), reports 44-46 in March
// in PLN, 47 on 1 April in EUR, 48 on 2 April in PLN. Medium 001 has no folder.
class OneMediumTest : public ::testing::Test
{
protected:
    void SetUp() override;

    // A request for the medium's report over March ("2024\03"), the dates 16-03 back to 14-03,
    // or report 44 alone, answering "only this medium" to the question about earlier media.
    TPeriodicRequest Request(TPeriodicType type) const;

    QTemporaryDir fRoot;
    QString fMedium;
    QStringList fFiles;       // reports 44 to 48
    QStringList fEntries;
    TDiskLabelList fLabels;
    TFixedClock fClock{QDateTime(QDate(2024, 5, 6), QTime(13, 14, 15))};
};
