/*
 * Builds the total periodic report of one printer, one medium at a time. Start reads the labels in
 * the last medium's folder, which give the printer, the number of media and their report ranges,
 * and sets the step counters. Each AddMedium accepts a folder only when its label count equals the
 * expected medium number. AddReports then reads that medium's report files on several threads and
 * adds them in report order to fState and fLines. A medium that throws restores the state, lines
 * and title saved before it. After the last medium the summary is written and fDone set.
 */
#include "reports/engine/TotalReport.h"

#include <QFileInfo>
#include <QHash>

#include "reports/engine/DailyReport.h"
#include "reports/engine/PeriodicReport.h"
#include "reports/engine/ReportFormat.h"
#include "shared/WorkPool.h"
#include "shared/AppError.h"
#include "shared/ArchiveScan.h"
#include "shared/Clock.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype ReportNumberChars = 4;
const QDate AllFrom(1900, 1, 1);
const QDate AllTo(3000, 12, 31);

// The first listed file of each report number (the first four characters of its name).
QHash<int, QString> FilesByNumber(const QStringList &files)
{
    QHash<int, QString> byNumber;
    for (const QString &path : files) {
        bool ok = false;
        const int n = QFileInfo(path).fileName().left(ReportNumberChars).toInt(&ok);
        // A name whose first four characters are not a number is filed under 0. Only the first
        // listed file of each number is kept, so "0012a" and then "0012b" leave 12 with "0012a".
        if (!byNumber.contains(ok ? n : 0))
            byNumber.insert(ok ? n : 0, path);
    }
    return byNumber;
}

} // namespace

TTotalReportBuilder::TTotalReportBuilder(bool isShort, const IClock *clock)
    : fShort(isShort), fClock(clock ? *clock : SystemClock()), aList(std::make_unique<TDiskLabelList>())
{
}

TTotalReportBuilder::~TTotalReportBuilder() = default;

QString TTotalReportBuilder::Message() const
{
    // fKrok stays 0 until Start finds labels, so the first step asks for the last medium.
    if (fKrok == 0)
        return u"1. Wskaż folder, który zawiera dane ostatniego nośnika kasy rejestrującej i wciśnij przycisk „Dalej”"_s;
    // Right after Start, fKrok is 1 and fCurrDisk is 1, so the text reads "2. … nośnika 1 …".
    return u"%1. Zmień nośnik lub wybierz folder, który zawiera dane nośnika %2 kasy rejestrującej %3 i wciśnij "
           u"przycisk „Dalej”"_s.arg(fKrok + 1).arg(fCurrDisk).arg(fCashReg);
}

TTotalReportBuilder::TStep TTotalReportBuilder::Start(const QString &folder)
{
    fLines.clear();
    fCashReg.clear();
    fError.clear();
    // On no labels fKrok stays 0, so the next AddMedium calls Start again with the new folder.
    LoadDiskLabels(folder, fCashReg, *aList, fClock);
    if (aList->Count() == 0) {
        fError = u"Folder \"%1\" nie zawiera informacji o nośnikach."_s.arg(folder);
        return TStep::NoLabels;
    }
    fDiskCnt = aList->Count();
    fCurrDisk = 1;
    fKrok = 1;
    fState.BeginPeriod();
    return TStep::NextMedium;
}

QString TTotalReportBuilder::MissingReport(int report) const
{
    return u"Brak raportu fiskalnego numer %1 na nośniku numer %2 drukarki fiskalnej %3"_s.arg(report).arg(fCurrDisk).arg(fCashReg);
}

int TTotalReportBuilder::MediumFirstReport() const
{
    // fCurrDisk is 1-based; a number outside the list gives 0, as before Start.
    return fCurrDisk >= 1 && fCurrDisk <= aList->Count() ? aList->Items(fCurrDisk - 1).ReportFrom : 0;
}

TTotalReportBuilder::TStep TTotalReportBuilder::AddMedium(const QString &folder, const TProgressFn &progress,
                                                          const std::function<void()> &accepted)
{
    if (fKrok == 0)
        return Start(folder);
    if (fDone)
        return TStep::Done;
    if (fStopped) {
        fLines << InterruptedText.toString();
        return TStep::Interrupted;
    }
    fError.clear();
    TDiskLabelList here;
    // LoadDiskLabels gets a copy, so a wrong folder cannot change the printer name kept in
    // fCashReg.
    QString cashReg = fCashReg;
    LoadDiskLabels(folder, cashReg, here, fClock);
    if (here.Count() != fCurrDisk) {
        fError = u"Ten folder nie zawiera informacji kasy %1 i nośnika o numerze %2."_s.arg(fCashReg).arg(fCurrDisk);
        return TStep::WrongFolder;
    }
    if (accepted)
        accepted();

    // A failed medium leaves the report as it was, so the user can add it again.
    const TPeriodState savedState = fState;
    const QStringList savedLines = fLines, savedTitle = fRepTitle;
    bool stopped = false;
    try {
        AddReports(folder, progress, stopped);
    } catch (...) {
        fState = savedState;
        fLines = savedLines;
        fRepTitle = savedTitle;
        throw;
    }
    // stopped is set only by the progress callback refusing to go on; fStopped makes every later
    // call just append the interruption text again.
    if (stopped) {
        fStopped = true;
        fLines << InterruptedText.toString();
        return TStep::Interrupted;
    }
    if (fCurrDisk < fDiskCnt) {
        ++fCurrDisk;
        ++fKrok;
        return TStep::NextMedium;
    }
    const int lastIx = aList->ixOfDisk(fDiskCnt);
    // The RAM clear count comes from the label of the last medium; when ixOfDisk finds no such
    // label (-1), 0 is used.
    fState.Sums.AllRAM = lastIx >= 0 ? aList->Items(lastIx).RAMClearCount : 0;
    WriteSummary(fLines, fShort, fState.Previous, fState.Sums, fCashReg, fClock.Now().time(), fState.SlotSearchFrom);
    fDone = true;
    return TStep::Done;
}

void TTotalReportBuilder::AddReports(const QString &folder, const TProgressFn &progress, bool &stopped)
{
    const int dIx = aList->ixOfDisk(fCurrDisk);
    const TDiskLabel *d = dIx >= 0 ? &aList->Items(dIx) : nullptr;
    // d is looked up by disk number and may be null, while l is taken by position fCurrDisk-1.
    const TDiskLabel &l = aList->Items(fCurrDisk - 1);

    QStringList files;
    FindReportFiles(folder, files, AllFrom, AllTo);
    if (files.isEmpty())
        return;
    const QHash<int, QString> byNumber = FilesByNumber(files);
    int last = l.ReportTo;
    if (!l.IsClosed()) {
        // An open medium's label names no last report: it ends with the newest file.
        int newest = 0;
        for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it)
            newest = std::max(newest, it.key());
        // For an open medium the last report is capped at the highest number among the files: with
        // ReportTo 500 and files up to "0420", last is 420.
        last = std::min(last, newest);
    }

    fState.Label = d;
    const QDate today = fClock.Today();
    TAssemblyOptions options;
    options.Short = fShort;
    options.CurrencyInSums = true;
    options.Title = fCashReg;
    options.Clock = &fClock;
    options.AppendHeader = [&](QStringList &lines) {
        lines += PeriodicHeader(fRepTitle, today, TPeriodicType::Dates, fShort, {});
    };

    // The files are read on several threads and added here in report order. The title lines
    // stand at the top of a file: the first file is read whole for them.
    struct TRead
    {
        TReportText Text;
        TRaportFiskalny Report;
        TBlockParts Parts;
        QStringList Title;
    };
    // Decided once before the reads start, because add fills fRepTitle while later reads still
    // run; only report k == 0 is then loaded whole for its title lines.
    const bool titleNeeded = fRepTitle.isEmpty();
    // With ReportFrom 101 and last 120, count is 20; a last below ReportFrom gives 0 and no file
    // is read.
    const int count = std::max(last - l.ReportFrom + 1, 0);
    const std::function<bool(int)> proceed = [&](int k) {
        if (progress && !progress(k, count)) {
            stopped = true;
            return false;
        }
        return true;
    };
    const std::function<TRead(int)> read = [&](int k) {
        const int r = l.ReportFrom + k;
        const auto file = byNumber.constFind(r);
        if (file == byNumber.cend())
            throw TAppError(MissingReport(r));
        TRead got;
        // Every other file is loaded with LoadTail instead, since its title lines are not needed.
        if (titleNeeded && k == 0) {
            got.Text.Load(*file);
            got.Title = TitleLines(got.Text);
        } else {
            got.Text.LoadTail(*file);
        }
        got.Report = ReadDailyReportHeader(got.Text);
        // A file whose header gives no number counts as a missing report and throws, so AddMedium
        // restores the report.
        if (got.Report.Numer.isEmpty())
            throw TAppError(MissingReport(r));
        got.Parts = PrepareBlock(got.Text, got.Report, !fShort);
        return got;
    };
    const std::function<void(int, TRead &)> add = [&](int, TRead &got) {
        // The first joined report sets the title: MarkBlock is appended to its first line, or
        // stands alone when the file had none. SlotSearchFrom points just past the title lines,
        // and the header is written once.
        if (fRepTitle.isEmpty()) {
            fRepTitle = got.Title;
            if (fRepTitle.isEmpty())
                fRepTitle << MarkBlock.toString();
            else
                fRepTitle.first() += MarkBlock;
            fState.SlotSearchFrom = fLines.size() + fRepTitle.size();
            options.AppendHeader(fLines);
        }
        options.TitleLineCount = fRepTitle.size();
        AddLoadedReport(got.Text, got.Report, got.Parts, fState, fLines, options);
    };
    RunInOrder<TRead>(count, proceed, read, add);
}
