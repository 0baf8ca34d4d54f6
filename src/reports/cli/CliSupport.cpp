/*
 * Gives the command-line commands their common plumbing. It wraps QCommandLineParser with Polish
 * messages and typed option values, draws a text progress bar on the error stream, and supplies a
 * context that loads the parameters on first use, resolves the reports folder and buffers standard
 * output in chunks. TCliLines either passes lines straight to that buffer or keeps them for a PDF.
 * Output is written once the buffer reaches 64 KB or a command finishes. A PDF is written by a
 * function registered with SetPdfWriter, and without one --pdf is refused.
 */
#include "reports/cli/CliSupport.h"

#include <algorithm>
#include <utility>

#include <QDir>
#include <QFileDevice>
#include <QRegularExpression>

#include "reports/engine/ReportsFolder.h"
#include "shared/PrintedForms.h"
#include "shared/ProjectUtils.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Appends text as UTF-8, as QString::toUtf8 gives it, without a string of its own for each line:
// a report writes tens of thousands of them. A line with a surrogate takes toUtf8's own way.
void AppendUtf8(QByteArray &out, const QString &text)
{
    // Three bytes are reserved per UTF-16 unit, the most a non-surrogate unit takes, and the
    // buffer is trimmed afterwards: "zł" takes 1 + 2 of its 6 reserved bytes.
    const qsizetype start = out.size();
    out.resize(start + text.size() * 3);
    auto *to = reinterpret_cast<unsigned char *>(out.data() + start);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Below 0x80 a unit takes one byte, below 0x800 two, and any other non-surrogate three.
        if (u < 0x80) {
            *to++ = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
            *to++ = static_cast<unsigned char>(0xC0 | (u >> 6));
            *to++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else if (!QChar::isSurrogate(u)) {
            *to++ = static_cast<unsigned char>(0xE0 | (u >> 12));
            *to++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            *to++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else {
            // On a surrogate, everything written for this line is dropped and toUtf8 encodes the
            // whole line, pairs included.
            out.resize(start);
            out += text.toUtf8();
            return;
        }
    }
    // The pointer stays valid because nothing resizes the buffer inside the loop; the size is its
    // distance from the start of the data.
    out.resize(to - reinterpret_cast<unsigned char *>(out.data()));
}

// The help text starts option descriptions at this column, and the bar has this many cells.
constexpr int HelpColumn = 30;
constexpr int BarWidth = 30;
constexpr int FullPercent = 100;
// The output buffer is written out once it reaches this size.
constexpr qsizetype OutputChunk = 64 * 1024;
constexpr auto ReportsDirOption = u"reports-dir";
constexpr auto PdfOption = u"pdf";

// Stays null until SetPdfWriter is called, and Emit refuses --pdf while it is null.
TPdfWriter PdfWriter = nullptr;

// The bar of the pages being laid out: positions run to twice the line count.
struct TPagesProgress
{
    TCliProgress &Bar;
    int Positions;
};

// Called back by the PDF writer with the TPagesProgress passed in the job, which lives on Emit's
// stack for the length of the call.
void ShowPagesProgress(void *context, int position)
{
    auto *progress = static_cast<TPagesProgress *>(context);
    progress->Bar.Show(position, progress->Positions);
}

} // namespace

void SetPdfWriter(TPdfWriter writer)
{
    PdfWriter = writer;
}

// Single-dash words parse as long options, so "-month" means "--month"; help is registered first
// under -h and its long name.
TCliParser::TCliParser(const QString &command, const QString &description)
    : fCommand(command), fDescription(description)
{
    fParser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({u"h"_s, QString::fromUtf16(HelpOption)}, u"Pokazuje ten opis."_s);
    fParser.addOption(help);
    fOptions << help;
}

void TCliParser::Add(const QString &name, const QString &description, const QString &valueName)
{
    const QCommandLineOption option(name, description, valueName);
    fParser.addOption(option);
    fOptions << option;
}

void TCliParser::Parse(const QStringList &args)
{
    // The command name goes first because QCommandLineParser::parse takes the first element as the
    // program name.
    if (!fParser.parse(QStringList{fCommand} + args))
        throw TCliUsageError(PolishParseError(fParser));
    // The commands take options only, so any positional argument is refused.
    if (!fParser.positionalArguments().isEmpty())
        throw TCliUsageError(u"Nieoczekiwany argument: %1"_s.arg(fParser.positionalArguments().first()));
}

// An unset option gives the fallback; a set value that is not a number or lies outside low to high
// throws, for example "13" with the range 1 to 12.
int TCliParser::IntValue(const QString &name, int low, int high, int fallback) const
{
    if (!IsSet(name))
        return fallback;
    bool ok = false;
    const int value = Value(name).trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        throw TCliUsageError(u"Opcja --%1 przyjmuje liczbę od %2 do %3, a nie „%4”."_s.arg(name).arg(low).arg(high).arg(
            Value(name)));
    return value;
}

QDate TCliParser::DateValue(const QString &name) const
{
    const QString text = Value(name).trimmed();
    const QDate date = ReadDateText(text);
    if (!date.isValid())
        throw TCliUsageError(u"Opcja --%1 przyjmuje datę DD-MM-RRRR, a nie „%2”."_s.arg(name, text));
    return date;
}

std::pair<int, int> TCliParser::RangeValue(const QString &name) const
{
    // It accepts "12" or "12-57" with spaces around the parts, and rejects "12-"; a single number
    // gives the pair (12, 12).
    static const QRegularExpression form(u"^\\s*(\\d+)\\s*(?:-\\s*(\\d+)\\s*)?$"_s);
    const QString text = Value(name);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        throw TCliUsageError(u"Opcja --%1 przyjmuje zakres numerów, np. 12-57, a nie „%2”."_s.arg(name, text));
    const int a = m.captured(1).toInt();
    return {a, m.hasCaptured(2) ? m.captured(2).toInt() : a};
}

QString TCliParser::HelpText() const
{
    QString text = u"Użycie: %1 %2 [opcje]\n\n%3\n\nOpcje:\n"_s.arg(QString::fromUtf16(CliProgramName), fCommand,
                                                                    WrapText(fDescription));
    return text + OptionsHelpText(fOptions, HelpColumn);
}

TCliProgress::TCliProgress(QIODevice &err, bool enabled, const QString &label)
    : fErr(err), fEnabled(enabled), fLabel(label)
{
}

// The destructor also finishes the bar, so a bar left open by an exception still ends its line.
TCliProgress::~TCliProgress()
{
    Finish();
}

TProgressFn TCliProgress::Fn()
{
    // The callback returns true every time, so it never asks a builder to stop.
    return [this](int done, int total) {
        Show(done, total);
        return true;
    };
}

void TCliProgress::Show(int done, int total)
{
    // Nothing is drawn when disabled, and a zero total returns before the division.
    if (!fEnabled || total <= 0)
        return;
    // The bar is redrawn only when the whole percentage changes: 37 of 200 gives 18%, which fills
    // 5 of the 30 cells.
    const int percent = std::clamp(done * FullPercent / total, 0, FullPercent);
    if (percent == fLastPercent)
        return;
    fLastPercent = percent;
    const int filled = percent * BarWidth / FullPercent;
    const QString bar = QString(filled, u'#') + QString(BarWidth - filled, u'.');
    // The carriage return moves back to the start of the line, so each bar overwrites the last
    // one; the percentage is padded to three places.
    fErr.write((u"\r%1 [%2] %3%"_s.arg(fLabel, bar).arg(percent, 3)).toUtf8());
    fDrawn = true;
}

void TCliProgress::Finish()
{
    if (!fDrawn)
        return;
    // Builders report the items started, so the bar is completed here.
    Show(1, 1);
    // After the reset the object can draw a new bar, and the destructor's own call to Finish does
    // nothing.
    fErr.write("\n");
    fDrawn = false;
    fLastPercent = -1;
}

TCliContext::TCliContext(QIODevice &out, QIODevice &err, const TCliEnvironment &env)
    : fOut(out), fErr(err), fEnv(env)
{
}

TCliContext::~TCliContext() = default;

TDF_Params &TCliContext::Params()
{
    // The parameters are loaded on first use, so commands that never need them don't load them.
    if (!fParams)
        fParams = std::make_unique<TDF_Params>(false, fEnv.Params);
    return *fParams;
}

QString TCliContext::ReportsDirectory(const TCliParser &parser)
{
    // Without --reports-dir the folder from the parameters is checked and used as it stands; a
    // given folder is checked and then made absolute.
    if (!parser.IsSet(QString::fromUtf16(ReportsDirOption))) {
        RequireReportsFolder(Params().ReportsDirectory());
        return Params().ReportsDirectory();
    }
    const QString dir = parser.Value(QString::fromUtf16(ReportsDirOption));
    RequireReportsFolder(dir);
    return EnsureTrailingChar(QDir::toNativeSeparators(QDir(dir).absolutePath()));
}

void TCliContext::WriteText(const QString &text)
{
    // For text that carries its own line breaks, such as help and messages.
    fBuffer += text.toUtf8();
    if (fBuffer.size() >= OutputChunk)
        Flush();
}

void TCliContext::WriteLine(const QString &line)
{
    // AppendUtf8 spares a separate string for each line; the line feed is added here.
    AppendUtf8(fBuffer, line);
    fBuffer += '\n';
    if (fBuffer.size() >= OutputChunk)
        Flush();
}

void TCliContext::WriteUtf8(QByteArrayView bytes)
{
    fBuffer += bytes;
    if (fBuffer.size() >= OutputChunk)
        Flush();
}

void TCliContext::WriteLines(const QStringList &lines)
{
    for (const QString &line : lines)
        WriteLine(line);
}

void TCliContext::Flush()
{
    if (fBuffer.isEmpty())
        return;
    // A file on a C stream keeps what it is given in the stream's buffer; only its flush tells
    // whether the bytes got out.
    auto *file = qobject_cast<QFileDevice *>(&fOut);
    const bool written = fOut.write(fBuffer) == fBuffer.size() && (file == nullptr || file->flush());
    fBuffer.resize(0);   // keeps its room for the next lines
    if (!written)
        throw TAppError(u"Nie można zapisać wyniku na standardowym wyjściu."_s);
}

void TCliContext::Emit(const TCliParser &parser, const QStringList &lines, bool blockMode, const QString &title)
{
    // Without --pdf the lines only enter the buffer, which is written out once it reaches its size
    // or is flushed.
    if (!parser.IsSet(QString::fromUtf16(PdfOption))) {
        WriteLines(lines);
        return;
    }
    if (PdfWriter == nullptr)
        throw TAppError(u"Zapis do PDF wymaga programu uruchomionego z obsługą grafiki."_s);
    const QString file = parser.Value(QString::fromUtf16(PdfOption));
    TCliProgress progress(fErr, fEnv.ShowProgress, u"Strony"_s);
    // For example, 500 lines give a bar running to 1000 positions.
    TPagesProgress pagesProgress{progress, static_cast<int>(lines.size()) * 2};
    const TCliPdfJob job{file, title, lines, blockMode, ShowPagesProgress, &pagesProgress};
    QString error;
    // A negative page count means failure, and the writer fills error with the reason.
    const int pages = PdfWriter(&job, &error);
    if (pages < 0)
        throw TAppError(error);
    // The bar's line is ended before the message, so the message starts on a line of its own.
    progress.Finish();
    WriteText(u"Zapisano %1 (stron: %2)\n"_s.arg(QDir::toNativeSeparators(file)).arg(pages));
}

TCliLines::TCliLines(TCliContext &context, const TCliParser &parser)
    : fContext(context), fParser(parser), fPdf(parser.IsSet(QString::fromUtf16(PdfOption)))
{
}

void TCliLines::Add(const QString &line)
{
    // Lines are counted in both modes, so callers can tell when nothing was produced.
    ++fCount;
    if (fPdf)
        fKept << line;
    else
        fContext.WriteLine(line);
}

void TCliLines::AddUtf8(QByteArrayView lines)
{
    if (!fPdf) {
        // When streaming, the bytes pass on unchanged and are counted by their line feeds.
        fCount += lines.count('\n');
        fContext.WriteUtf8(lines);
        return;
    }
    // For a PDF the bytes are decoded and split: "a\nb\n" splits into "a", "b" and an empty piece,
    // which removeLast drops.
    QStringList split = QString::fromUtf8(lines.data(), lines.size()).split(u'\n');
    split.removeLast();   // after the last line feed
    for (const QString &line : std::as_const(split))
        Add(line);
}

TLineSink TCliLines::Sink()
{
    // The sink holds this, so it must not be called after the TCliLines is gone.
    return [this](const QString &line) { Add(line); };
}

void TCliLines::Finish(bool blockMode, const QString &title)
{
    // For a PDF the kept lines are moved out, leaving the list empty; otherwise the buffered
    // output is written out.
    if (fPdf)
        fContext.Emit(fParser, std::exchange(fKept, {}), blockMode, title);
    else
        fContext.Flush();
}

bool ParseCommandLine(TCliContext &context, TCliParser &parser, const QStringList &args)
{
    // Parse throws a usage error on bad options; after printing the help the command is told to
    // stop.
    parser.Parse(args);
    if (!parser.HelpAsked())
        return true;
    context.WriteText(parser.HelpText());
    return false;
}

void AddReportsDirOption(TCliParser &parser)
{
    parser.Add(QString::fromUtf16(ReportsDirOption),
               u"Folder raportów (domyślnie folder raportów z ustawień programu Lumeno)."_s, u"folder"_s);
}

void AddOutputOptions(TCliParser &parser)
{
    AddReportsDirOption(parser);
    parser.Add(QString::fromUtf16(PdfOption),
               u"Zapisuje raport na stronach A4 do pliku PDF zamiast wypisywać jego wiersze."_s, u"plik"_s);
}
