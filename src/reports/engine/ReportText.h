#pragma once

#include <vector>

#include <QByteArray>
#include <QtGlobal>
#include <QString>
#include <QStringList>
#include <QStringView>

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

// TABs inside the printed columns 1..42 become spaces up to the next tab stop (9, 17, ... 49);
// the markers from column 43 on stay as they are.
QString ExpandTabs(const QString &line);

// Characters of code 32 and below removed from both ends.
QStringView TrimBlanks(QStringView text);

// A stored printout copy, loaded whole and read by line index. Lines are decoded (Windows-1250
// unless a byte-order mark says otherwise) and tab-expanded only when asked for, so a reader
// that needs a few lines of a large file pays for those lines only.
class TReportText
{
public:
    TReportText() = default;
    // Lines already in memory (tests, callers that hold text); TABs are expanded on access.
    explicit TReportText(const QStringList &lines, const QString &fileName = {});

    // Replaces the content by the file's lines; throws TAppError naming the file when it cannot
    // be read. The buffers are reused, so one object can walk many files cheaply.
    void Load(const QString &path);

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

    // Every line, as LoadReportFile gives them.
    QStringList Lines() const;

private:
    struct TSpan
    {
        qsizetype Start;
        qsizetype Length;
        TMarker Marker = TMarker::None;
        bool Tab = false;   // a TAB stands in columns 1..42, so the line needs expanding
    };

    bool IsWide() const { return fWideText; }
    void Classify();
    QString Decoded(qsizetype i) const;

    QString fFileName;
    QByteArray fBytes;      // Windows-1250 bytes
    QString fWide;          // text of a file with a byte-order mark, or given as lines
    bool fWideText = false;
    std::vector<TSpan> fSpans;
};

// Loads the file into lines (tab-expanded); throws TAppError naming the file on a read error.
void LoadReportFile(const QString &path, QStringList &lines);
