#pragma once

#include <array>
#include <bitset>
#include <utility>
#include <vector>

#include <QByteArrayView>
#include <QString>

#include "reports/engine/ReportText.h"
#include "reports/engine/SalesSearch.h"

struct TSalesSearchRequest;

// A search's first look at a stored copy's bytes: where a sale line that matches can stand at
// all. Only the printouts around those places are then read with the full rules, so the result
// is the one of a search over every line.
class TBytePattern
{
public:
    // Never usable: every line must be read.
    TBytePattern() = default;

    // The bytes of a name compared in its upper-case form (the search's own comparison): the
    // longest part of it without blanks, each character matched by every Windows-1250 byte whose
    // upper-case form it is. Not usable for an empty name.
    static TBytePattern Name(const QString &upperName);
    // The shape of a sale line of one of the letters: the letter in column 42, the sale marker
    // (one space) after it, then the end of the line.
    static TBytePattern SaleLetters(const QString &letters);

    bool Usable() const { return !fSets.empty(); }
    // Whether bytes may be searched by it: a byte whose upper-case form is two characters (ß)
    // could match the name without its bytes.
    bool Applies(QByteArrayView bytes) const;
    // The offsets where the pattern starts, in order.
    std::vector<qsizetype> FindAll(QByteArrayView bytes) const;

private:
    using TByteSet = std::bitset<256>;

    bool MatchesAt(QByteArrayView bytes, qsizetype at) const;

    std::vector<TByteSet> fSets;
    bool fLineEnd = false;          // the pattern closes its line
    bool fCheckLongUpper = false;   // see Applies
};

using TByteRange = std::pair<qsizetype, qsizetype>;

// The printouts (from their MarkStart line through their MarkEnd line, as a walk over every line
// pairs them) that hold a line at one of the offsets, or the line after it; in order, each once.
// *complete is false when one of them has no number line: its receipt number would come from an
// earlier printout, so the caller must read the whole copy.
std::vector<TByteRange> PrintoutsAround(QByteArrayView bytes, const std::vector<qsizetype> &offsets, bool *complete);

// What the search of one copy reads for a request: the whole copy, unless its bytes can be
// searched first for the places a match can stand; then the daily report block from the end and
// the printouts around those places.
class TSearchedCopy
{
public:
    TSearchedCopy(const TSalesSearchRequest &request, const QString &name);

    // Reads the copy (TReportText::Load's errors); the texts live until the next Read.
    TSearchText Read(const QString &path);
    // The whole text of the copy read last.
    const TReportText &Whole();
    // The text the search walked.
    const TReportText &Searched() const { return fPartial ? fScan : fWhole; }

private:
    TBytePattern Pattern() const;
    // fMayMatch for the lines of text (made from fWhole's bytes) from the offsets the pattern
    // was found at.
    void MarkMayMatch(const TReportText &text, const std::vector<qsizetype> &found);

    const TSalesSearchRequest &fRequest;
    const TBytePattern fName;
    TReportText fWhole, fHeader, fScan;
    std::vector<bool> fMayMatch;   // of fScan's lines
    bool fPartial = false;
};
