#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include "reports/engine/ProjectTypes.h"
#include "reports/engine/ReportText.h"

// The name as the printer's goods database holds it: only BS , . / 0-9 A-Z \ and the Polish
// capitals, without spaces, upper-cased ('Chleb żytni (500g)' gives 'CHLEBŻYTNI500G').
QString NormalizePrinterName(const QString &text);

// One character of the printer name form: the upper-case form of ch when the form keeps it, 0
// when it is dropped (spaces and everything outside the kept set).
char16_t PrinterNameChar(char16_t ch);

// Reads the printout whose MarkStart line is at index; index leaves at its MarkEnd line (unchanged
// when there is none). Numer and Godzina change only on a number line, so a reused record keeps
// the previous printout's values when this one has none.
void ReadPrintoutHeader(const TReportText &lines, qsizetype &index, TParagon &header);
// The same with the caller's buffer for decoding lines, for a walk over many printouts (one per
// thread: thread_local objects with destructors corrupted the heap of the mingw-w64 build as the
// search's worker threads ended).
void ReadPrintoutHeader(const TReportText &lines, qsizetype &index, TParagon &header, QString &scratch);

// Reads the sale line at index: name, unit price and PTU letter.
void ParseSaleLine(const TReportText &lines, qsizetype index, TPozParagonu &item);

// The parts of one sale line: the name is TrimBlanks of its first NameColumns characters, or of
// the whole line before when that is empty.
struct TSaleLineParts
{
    qsizetype NameColumns = 0;
    qint64 Price = 0;
    QChar Letter;
};
TSaleLineParts SplitSaleLine(QStringView line);

// Numbers of the first and the last receipt of the file; both 0 when it has none.
void FindReceiptNumberRange(const TReportText &lines, int &first, int &last);

// Receipt numbers in, line indexes out: from the line after the printout before receipt from
// through the end line of receipt to; -1 on the side of a number that is not found.
void ReceiptRangeToLines(const TReportText &lines, int &from, int &to);

// Appends the stored lines of every receipt whose number text equals number.
void CollectReceiptPrintout(const TReportText &lines, const QString &number, QStringList &target);
// The same for several numbers in one walk over the file: the lines of every receipt whose number
// text is a key of target are appended to that key's list.
void CollectReceiptPrintouts(const TReportText &lines, QHash<QString, QStringList> &target);
// The same as text ready to print: each key's value becomes UTF-8 of an empty line followed by
// those lines, every line ending with a line feed.
void CollectReceiptPrintoutsUtf8(const TReportText &lines, QHash<QString, QByteArray> &target);
