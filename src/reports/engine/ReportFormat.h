#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "shared/PrintedForms.h"

// A line holding a TAB begins a print block; the renderer drops the TAB and what follows it.
inline constexpr QStringView MarkBlock = u"\t";
// Header placeholders, filled by the summary once the period's ranges are known.
inline constexpr QStringView SlotDates = u"\t\t";
inline constexpr QStringView SlotNumbers = u"\t";
// The line that ends a block: two spaces and MarkBlock.
inline constexpr QStringView BlockEndLine = u"  \t";

// 42 "-".
QString DashLine();

// (width - length) div 2 spaces, then the text.
QString CenterText(const QString &text, int width = 42);

// "1234,56", "-1,50" (a decimal comma in every locale), or "PRZEPEŁNIENIE" for AmountOverflow.
QString AmountText(qint64 amount);

// The label and the amount right-aligned to column 42 (a longer text widens the line).
QString AmountLine(const QString &label, qint64 amount);

// Replaces the first line from index from on that begins with the slot's characters.
void ReplaceSlotLine(QStringList &lines, QStringView slot, const QString &text, qsizetype from = 1);
