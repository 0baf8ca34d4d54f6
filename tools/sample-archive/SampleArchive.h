#pragma once

#include <functional>

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Realistic archive trees as the archiver leaves them: medium folders with date folders, report
// copies and their digest files, medium labels (open and closed) with their digest files, and the
// key file of each closed medium. Deterministic from the seed.

constexpr int FullMediumReports = 2200;
constexpr qint64 FullMediumMinFileBytes = 150 * 1024;
constexpr qint64 FullMediumMaxFileBytes = 400 * 1024;

// The frame key of sample archives made without one (a sample value, not a secret).
inline constexpr auto SampleArchiveFrameKey = "PelvaroSample-01";

struct TSampleArchiveOptions
{
    QString Root;                  // archive folder; created when missing
    int Printers = 1;
    int MediaPerPrinter = 2;       // the last medium of each printer stays open
    int DaysPerMedium = 30;
    quint64 Seed = 1;
    QDate FirstDate = QDate(2024, 1, 2);
    int ReceiptsPerDay = 20;       // ignored when file sizes are given
    bool SecondCurrency = true;    // the accounting currency changes from PLN to EUR halfway
    bool RateChange = true;        // letter B goes from 8,00% to 7,00% after two thirds of the days
    bool LastMediumOpen = true;
    QByteArray FrameKey;           // enciphers digest and key files; a fixed sample key when empty
    // When above zero each report file is made between these sizes (bytes).
    qint64 MinFileBytes = 0;
    qint64 MaxFileBytes = 0;
};

// A single printer with one closed medium of 2,200 daily files of 150 to 400 KB.
TSampleArchiveOptions FullMediumOptions(const QString &root, quint64 seed = 1);

struct TSampleMedium
{
    QString Folder;                // full path, ends with the separator
    QString UniqueNumber;          // "ABC 12345678"
    int Number = 0;
    bool Closed = false;
    int ReportFrom = 0;
    int ReportTo = 0;
    QDate DateFrom;
    QDate DateTo;
    QStringList ReportFiles;       // full paths, in report order
    QString LabelFile;
};

struct TSampleArchive
{
    QList<TSampleMedium> Media;
    int Files = 0;                 // every file written
    qint64 Bytes = 0;
};

// Called after each report file with the number written so far and the total; false stops.
using TSampleProgress = std::function<bool(int done, int total)>;

// Writes the tree under options.Root; throws TAppError with a Polish message when a file or folder
// cannot be written, or when stopped.
TSampleArchive GenerateSampleArchive(const TSampleArchiveOptions &options,
                                     const TSampleProgress &progress = {});

// The 48-byte digest file of the archive: the 24-byte encoded key as given, then the SHA-1 of data
// and four zero bytes enciphered with the frame cipher of frameKey.
QByteArray MakeDigestFile(const QByteArray &encodedKey, const QByteArray &data,
                          const QByteArray &frameKey);
