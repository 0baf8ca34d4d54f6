#pragma once

#include <optional>

#include <QString>
#include <QStringList>

// An independent reading of the stored copy's column rules, so the generator is checked against
// what the report readers take from a line rather than against its own formatting code.
namespace StoredCopy {

inline constexpr int TextWidth = 42;

// The characters from column 43 on (at most ten); empty when the line is not longer than 42.
QString MarkerOf(const QString &line);
// Columns from..to (1-based, inclusive) as far as the line reaches.
QString Columns(const QString &line, int from, int to);
// The amount whose last character stands in the column: digits, "," skipped, "-" negates.
qint64 AmountAt(const QString &line, int column);
// Columns 6 to 41: "-" 10000, "SP.ZW.PTU" 20000, otherwise the percentage in hundredths.
qint64 RateOf(const QString &line);

struct TSaleLine
{
    QString Name;
    qint64 Price = 0;
    QChar Letter;
};
// A sale line read from column 40 leftwards; the name comes from the line above when blank.
TSaleLine ReadSaleLine(const QStringList &lines, int index);

} // namespace StoredCopy
