#pragma once

#include <memory>
#include <utility>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDate>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include "reports/cli/CliPdfModule.h"
#include "reports/engine/BuilderTypes.h"
#include "shared/AppError.h"
#include "shared/CommandLine.h"
#include "shared/TDF_Params_class.h"

// ExitOk and ExitUsage are every program's (shared/CommandLine.h).
constexpr int ExitError = 1;
constexpr int ExitNotIntact = 3;

inline constexpr auto CliProgramName = u"lumeno-cli";

// A command line that cannot be understood; the program exits with ExitUsage.
class TCliUsageError : public TAppError
{
public:
    using TAppError::TAppError;
};

// What the commands take from the outside world; tests replace each piece.
struct TCliEnvironment
{
    TParamsEnvironment Params;     // the settings store
    bool ShowProgress = false;     // stderr is a terminal
    bool OutIsTerminal = false;    // stdout is a terminal too
};

// The options of one command, with the ones every command shares, and Polish help.
class TCliParser
{
public:
    TCliParser(const QString &command, const QString &description);

    void Add(const QString &name, const QString &description, const QString &valueName = {});
    // Parses the arguments after the command name; throws TCliUsageError in Polish.
    void Parse(const QStringList &args);

    bool IsSet(const QString &name) const { return fParser.isSet(name); }
    QString Value(const QString &name) const { return fParser.value(name); }
    QStringList Values(const QString &name) const { return fParser.values(name); }
    // An option that must hold an integer from low to high; fallback when it is not given.
    int IntValue(const QString &name, int low, int high, int fallback) const;
    // An option that must hold a date DD-MM-YYYY.
    QDate DateValue(const QString &name) const;
    // An option holding "12-57" or "12" (then both ends are 12).
    std::pair<int, int> RangeValue(const QString &name) const;
    bool HelpAsked() const { return fParser.isSet(QString::fromUtf16(HelpOption)); }
    QString HelpText() const;

private:
    static constexpr auto HelpOption = u"help";

    QString fCommand;
    QString fDescription;
    QList<QCommandLineOption> fOptions;
    QCommandLineParser fParser;
};

// A progress bar on stderr, drawn only when stderr is a terminal.
class TCliProgress
{
public:
    TCliProgress(QIODevice &err, bool enabled, const QString &label);
    ~TCliProgress();

    // Usable as a builder's progress callback; never stops the work.
    TProgressFn Fn();
    void Show(int done, int total);
    void Finish();

private:
    QIODevice &fErr;
    const bool fEnabled;
    const QString fLabel;
    int fLastPercent = -1;
    bool fDrawn = false;
};

// The writer of --pdf: the program sets the one of its PDF module before it runs a command, the
// tests link the module's code in. Without one a PDF is an error.
void SetPdfWriter(TPdfWriter writer);

// One run of the program: streams, settings, the reports folder and the output of a report.
class TCliContext
{
public:
    TCliContext(QIODevice &out, QIODevice &err, const TCliEnvironment &env);
    ~TCliContext();

    QIODevice &Err() { return fErr; }
    bool OutIsTerminal() const { return fEnv.OutIsTerminal; }
    // A report printed while it is built shares the terminal with no progress bar.
    bool ShowProgress(bool streaming = false) const
    {
        return fEnv.ShowProgress && !(streaming && fEnv.OutIsTerminal);
    }
    // The clock of "today" in report headers; null means the system clock.
    const IClock *Clock() const { return fEnv.Params.Clock; }
    // The settings store, read on first use.
    TDF_Params &Params();
    // --reports-dir when given (checked to exist), else the reports folder of the settings.
    QString ReportsDirectory(const TCliParser &parser);

    // Output goes through a buffer that Flush (or a full buffer) writes; a failed write throws
    // TAppError, so a report cut short never ends with status 0.
    void WriteText(const QString &text);
    void WriteLine(const QString &line);
    void WriteUtf8(QByteArrayView bytes);
    void WriteLines(const QStringList &lines);
    void Flush();
    // The lines on stdout, or with --pdf on A4 pages laid out as the print preview lays them.
    void Emit(const TCliParser &parser, const QStringList &lines, bool blockMode, const QString &title);

private:
    QIODevice &fOut;
    QIODevice &fErr;
    const TCliEnvironment &fEnv;
    std::unique_ptr<TDF_Params> fParams;
    QByteArray fBuffer;
};

// The report of a command as its builder writes it: each line straight to stdout, or with --pdf
// kept for the pages, which need every line before the first is drawn.
class TCliLines
{
public:
    TCliLines(TCliContext &context, const TCliParser &parser);

    void Add(const QString &line);
    // Lines in UTF-8, each ending with a line feed.
    void AddUtf8(QByteArrayView lines);
    TLineSink Sink();
    qsizetype Count() const { return fCount; }
    bool Streams() const { return !fPdf; }
    // Writes the PDF (or flushes the text) of the lines added.
    void Finish(bool blockMode, const QString &title);

private:
    TCliContext &fContext;
    const TCliParser &fParser;
    const bool fPdf;
    QStringList fKept;
    qsizetype fCount = 0;
};

// Parses a command's arguments. With --help among them the command's help is written instead
// and false returned: the command then ends with ExitOk. Every command's help comes from here.
bool ParseCommandLine(TCliContext &context, TCliParser &parser, const QStringList &args);

// Adds --reports-dir.
void AddReportsDirOption(TCliParser &parser);
// Adds --reports-dir and --pdf.
void AddOutputOptions(TCliParser &parser);
