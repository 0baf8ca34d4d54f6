#pragma once

#include <exception>

#include <QString>
#include <QStringList>

#include "reports/engine/DailyReport.h"
#include "reports/engine/ProjectTypes.h"
#include "reports/engine/ReportText.h"

// What a report takes from one daily report block, made ready where the copy is read (on a
// worker), so that the thread building the report only adds it up.
struct TBlockParts
{
    TDailyFigures Figures;
    std::exception_ptr FiguresError;   // why the figures could not be read; thrown where they are added
    QStringList Copy;                  // the block's lines as a full report copies them
    bool HasCopy = false;
};

// The lines a full report copies of the block that starts at line b: from B+10 up to the first
// line that starts with "#" and the line after it, the last one marked as a block's end.
QStringList CopiedBlockLines(const TReportText &text, qsizetype b);

// The parts of the file's block; the copied lines only when withCopy.
TBlockParts PrepareBlock(const TReportText &text, const TRaportFiskalny &report, bool withCopy);

// A copy read for its daily report block: the lines from the block to the end of the file (see
// TReportText::LoadTail), the block's header and its parts. Loaded on a worker thread, added to
// a report on the thread that builds it.
struct TLoadedReport
{
    TReportText Text;
    TRaportFiskalny Report;
    TBlockParts Parts;
};

// Reads the copy's end, the last daily report block in it and its parts (the copied lines when
// withCopy); throws TAppError naming the file when it cannot be read or holds no daily report
// block.
TLoadedReport LoadDailyReport(const QString &path, bool withCopy);
