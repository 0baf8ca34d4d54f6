#pragma once

#include <optional>

#include <QDate>
#include <QString>
#include <QStringView>
#include <QtGlobal>

// The forms the printer prints and the reports repeat: dates DD-MM-YYYY and amounts in hundredths
// of the currency unit, written the Polish way (decimal comma, no grouping) whatever the locale.

// "dd-MM-yyyy", also the display form of the date pickers.
inline constexpr QStringView PrintedDateFormat = u"dd-MM-yyyy";

// "05-03-2024"; empty for an invalid date.
QString DateText(const QDate &date);
// The date of exactly "DD-MM-YYYY"; an invalid date for anything else.
QDate ReadDateText(QStringView text);

inline constexpr QChar DecimalComma = u',';

// Hundredths with the separator and no grouping: "1234,56", "-1,50", "0,05".
QString HundredthsText(qint64 hundredths, QChar separator = DecimalComma);
// Hundredths of a decimal number with "." or "," before its fraction, an optional sign and blanks
// around ("1234.5", " +12,05 ", "7"); further fraction digits round half away from zero. Nothing
// for any other text.
std::optional<qint64> ReadHundredths(QStringView text);
