#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

// The receipts of a search's receipt list, kept in a temporary file while the files are searched
// and printed in the order of the list at the end. An entry ("number/report|path") is held as its
// text before the path, the number of its file and the place of its receipts in the spool, so the
// list of a whole medium takes a few MB.
class TReceiptSpool
{
public:
    // Keeps the entries of one file (as one file's search lists them, all with the same path)
    // with, for each, what showing its receipt gives, as CollectReceiptPrintoutsUtf8 makes it:
    // printouts holds them one after another, sizes the size of each.
    void Keep(const QStringList &entries, const QByteArray &printouts, const std::vector<qsizetype> &sizes);

    qsizetype Count() const { return static_cast<qsizetype>(fKept.size()); }

    // Hands the kept receipts to put in the order of their entries' text.
    void EmitAll(const std::function<void(QByteArrayView)> &put);

private:
    // 24 bytes: a medium lists hundreds of thousands of receipts.
    struct TKept
    {
        qint64 At;          // in the spool
        quint32 Size;       // a receipt is part of a copy, far below 4 GB
        quint32 File;       // in fPaths
        quint32 Key;        // in fKeys
        quint16 KeySize;
        bool Plain;         // no character at or above the surrogates: code units order it
    };

    // Windows of the spool read ahead: the list runs through the files in a few interleaved
    // streams (receipt numbers begin anew now and then), each read forward.
    struct TWindow
    {
        qint64 At = -1;
        QByteArray Bytes;
        quint64 Used = 0;
    };
    static constexpr qsizetype WindowBytes = 64 * 1024;
    static constexpr int Windows = 64;

    QStringView KeyOf(const TKept &k) const { return QStringView(fKeys.data() + k.Key, k.KeySize); }
    QString Entry(const TKept &k) const;
    // Whether a's entry sorts before b's, as the entries' strings do.
    bool Before(const TKept &a, const TKept &b) const;
    QByteArrayView Read(qint64 at, qsizetype size);
    void Open();
    QString ReadError() const;

    QTemporaryFile fFile;
    QFile fReader;
    qint64 fEnd = 0;
    QStringList fPaths;
    std::vector<bool> fPlainPaths;
    std::vector<char16_t> fKeys;
    std::vector<TKept> fKept;
    std::array<TWindow, Windows> fWindows;
    quint64 fClock = 0;
};
