#pragma once

#include <limits>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QtGlobal>
#include <QString>
#include <QStringList>
#include <QStringView>

class TStoredFile;

// What a stored line carries from column 43 on (one or two TABs and spaces, exactly).
enum class TMarker : quint8 { None, Start, Sale, DailyReport, Receipt, End, Number };

inline constexpr QStringView MarkStart = u"\t";
inline constexpr QStringView MarkSale = u" ";
inline constexpr QStringView MarkDailyReport = u"\t\t";
inline constexpr QStringView MarkReceipt = u"  ";
inline constexpr QStringView MarkEnd = u"\t ";
inline constexpr QStringView MarkNumber = u" \t";

// The marker of a line whose characters from column 43 on are rest.
TMarker MarkerOf(QStringView rest);
// The marker of a stored line of Windows-1250 bytes (without its line end), TABs of the printed
// columns expanded first.
TMarker StoredLineMarker(QByteArrayView line);

// TABs inside the printed columns 1..42 become spaces up to the next tab stop (9, 17, ... 49);
// the markers from column 43 on stay as they are.
QString ExpandTabs(const QString &line);

// Characters of code 32 and below removed from both ends.
QStringView TrimBlanks(QStringView text);

// A stored printout copy, loaded whole (or its end only) and read by line index. Lines are
// decoded (Windows-1250 unless a byte-order mark says otherwise) and tab-expanded only when asked
// for, so a reader that needs a few lines of a large file pays for those lines only.
class TReportText
{
public:
    TReportText() = default;
    // Lines already in memory (tests, callers that hold text); TABs are expanded on access.
    explicit TReportText(const QStringList &lines, const QString &fileName = {});

    // Replaces the content by the file's lines; throws TAppError naming the file when it cannot
    // be read. The buffers are reused, so one object can walk many files cheaply.
    void Load(const QString &path);
    // The same for a reader of the daily report block only: the file is read from its end, in
    // blocks, until the last line marked MarkDailyReport is held, and the text then holds the
    // lines from a line at or before it to the end of the file, split, decoded and classified
    // exactly as Load does (line indexes count from the first line held). The whole file when it
    // holds no such line, or when a byte-order mark makes it wide text. The same errors as Load.
    void LoadTail(const QString &path);
    // Reads the file's bytes (Load's rules and errors) without making lines of them: Bytes()
    // until SplitWhole, SplitTailOf or SplitRangesOf.
    void LoadBytes(const QString &path);
    const QByteArray &Bytes() const { return fBytes; }
    // The bytes are Windows-1250 (no byte-order mark), as the byte-level readers need.
    bool IsStoredCodePage() const;
    // The lines of all the bytes, as Load gives them.
    void SplitWhole();
    // The lines LoadTail would hold, made from the bytes source has read (shared, not copied).
    void SplitTailOf(const TReportText &source);
    // The lines of the given byte ranges of source's bytes (each from a line start to the end of
    // a line end), one after another.
    void SplitRangesOf(const TReportText &source, const std::vector<std::pair<qsizetype, qsizetype>> &ranges);
    // Holds nothing, not even bytes shared with another text (which would make that one copy
    // its bytes before reading the next file into them).
    void Clear();

    const QString &FileName() const { return fFileName; }
    qsizetype Count() const { return static_cast<qsizetype>(fSpans.size()); }

    // Line i as the readers see it: decoded, TABs of columns 1..42 expanded, markers kept.
    QString Line(qsizetype i) const;
    // The same without a new string: decoded into scratch (reused) or viewed in place.
    QStringView LineView(qsizetype i, QString &scratch) const;
    TMarker Marker(qsizetype i) const { return fSpans[static_cast<size_t>(i)].Marker; }
    // True when line i is not empty and its first character is ch.
    bool StartsWith(qsizetype i, char16_t ch) const;
    // Length of line i after expansion.
    qsizetype Length(qsizetype i) const;
    // Where line i starts in Bytes() (a text of stored bytes).
    qsizetype ByteStart(qsizetype i) const { return fSpans[static_cast<size_t>(i)].Start; }
    qsizetype ByteLength(qsizetype i) const { return fSpans[static_cast<size_t>(i)].Length; }

    // Every line, as LoadReportFile gives them.
    QStringList Lines() const;
    // The number of line i in the file, from 1, for messages (after LoadTail the lines not held
    // are counted on the first call).
    qsizetype LineNumber(qsizetype i) const;

private:
    // Twelve bytes: a whole copy's lines are thousands of these, written for every copy a search
    // reads, and a stored file is at most MaxReportFileBytes, far below 2 GB.
    struct TSpan
    {
        TSpan(qsizetype start, qsizetype length, TMarker marker, bool tab)
            : Start(static_cast<qint32>(start)), Length(static_cast<qint32>(length)), Marker(marker), Tab(tab)
        {
            Q_ASSERT(start <= std::numeric_limits<qint32>::max() && length <= std::numeric_limits<qint32>::max());
        }
        qint32 Start;
        qint32 Length;
        TMarker Marker;
        bool Tab;   // a TAB stands in columns 1..42, so the line needs expanding
    };

    bool IsWide() const { return fWideText; }
    void Reset(const QString &path);
    void ReadWhole(TStoredFile &file);
    // Splits from the first line that starts after byte at; true when the lines hold a daily
    // report (bufferOffset: where the bytes stand in the file).
    bool SplitTailAfter(qsizetype at, qint64 bufferOffset);
    // Reads bytes from..size of the file into fBytes; false when fewer came (the file shrank).
    bool ReadRange(TStoredFile &file, qint64 from, qint64 size);
    bool HoldsDailyReport() const;
    void Classify();
    QString Decoded(qsizetype i) const;

    QString fFileName;
    QByteArray fBytes;      // Windows-1250 bytes
    QString fWide;          // text of a file with a byte-order mark, or given as lines
    bool fWideText = false;
    std::vector<TSpan> fSpans;
    qint64 fSkippedBytes = 0;               // bytes of the file before the first line held
    mutable qsizetype fSkippedLines = 0;    // lines in them; -1 until counted
};

// Loads the file into lines (tab-expanded); throws TAppError naming the file on a read error.
void LoadReportFile(const QString &path, QStringList &lines);
