#pragma once

#include <iterator>
#include <memory>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "shared/ArchiveScan.h"
#include "shared/Clock.h"

struct TDiskSum
{
    QString Currency;   // ten characters as read, trailing spaces included
    qint64 Sum = 0;     // hundredths
};
using TDiskSums = QList<TDiskSum>;

// A parsed medium label (etykieta_LLL.txt). Filled only by loading; an error while loading
// leaves the label cleared and is thrown as one TAppError whose message names the line.
class TDiskLabel
{
public:
    TDiskLabel() = default;
    // Loads aFileName unless it is empty; a load error leaves the constructor.
    explicit TDiskLabel(const QString &aFileName, const IClock &clock = SystemClock());

    void Clear();
    // A label error keeps its "Błąd w wierszu ..." text and adds a line naming the file and its
    // medium folder; a file that cannot be opened is named by the opening error itself.
    void LoadFromFile(const QString &aFileName, const IClock &clock = SystemClock());
    // The same checks over lines already read (the first line is line 1).
    void LoadFromLines(const QStringList &lines, const IClock &clock = SystemClock());

    bool IsClosed() const { return CloseDiskDate.isValid(); }
    // Index of the first turnover whose currency equals aCurrency exactly, or -1.
    int ixOfCurrency(const QString &aCurrency) const;
    // Appends the six printed lines of the label to mm.
    void PrintLabel(QStringList &mm) const;

    int Number = 0;
    QString CashRegister;
    QString NIP;
    int ReportFrom = 0;
    int ReportTo = 0;                // 2200 while the medium is open
    QDate ReportFromDate;
    QDate ReportToDate;              // the day of loading while the medium is open
    QDateTime CloseDiskDate;         // invalid while the medium is open
    TDiskSums DiskSums;              // every turnover line of the label, in file order
    int RAMClearCount = 0;
};

// An owning list of labels; range-for walks it from the first label to the last.
class TDiskLabelList
{
    using TStore = std::vector<std::unique_ptr<TDiskLabel>>;

public:
    template <typename Base, typename Value>
    class TIterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<Value>;
        using difference_type = std::ptrdiff_t;
        using pointer = Value *;
        using reference = Value &;

        TIterator() = default;
        explicit TIterator(Base it) : fIt(it) {}
        reference operator*() const { return **fIt; }
        pointer operator->() const { return fIt->get(); }
        TIterator &operator++() { ++fIt; return *this; }
        TIterator operator++(int) { TIterator old = *this; ++fIt; return old; }
        bool operator==(const TIterator &other) const = default;

    private:
        Base fIt{};
    };
    using iterator = TIterator<TStore::iterator, TDiskLabel>;
    using const_iterator = TIterator<TStore::const_iterator, const TDiskLabel>;

    int Count() const { return static_cast<int>(fItems.size()); }
    TDiskLabel &Items(int ix) { return *fItems.at(static_cast<size_t>(ix)); }
    const TDiskLabel &Items(int ix) const { return *fItems.at(static_cast<size_t>(ix)); }

    // Loads a label and appends it; when loading fails nothing is appended and the error leaves.
    TDiskLabel &AddFromFile(const QString &aFileName, const IClock &clock = SystemClock());
    void Delete(int ix);
    void Clear() { fItems.clear(); }
    // Index of the first label of medium aNumber, or -1.
    int ixOfDisk(int aNumber) const;
    // Orders by medium number (equal numbers keep their order).
    void Sort();

    iterator begin() { return iterator(fItems.begin()); }
    iterator end() { return iterator(fItems.end()); }
    const_iterator begin() const { return const_iterator(fItems.cbegin()); }
    const_iterator end() const { return const_iterator(fItems.cend()); }

private:
    TStore fItems;
};

// Fills labels with the labels stored in one medium folder, sorted by medium number, keeping
// those of cashRegister (either form, any case); an empty cashRegister takes the printer of the
// first label found. A label that cannot be loaded throws, leaving the labels loaded before it.
void LoadDiskLabels(const QString &diskFolder, QString &cashRegister, TDiskLabelList &labels,
                    const IClock &clock = SystemClock(), const TScanPump &pump = {});
