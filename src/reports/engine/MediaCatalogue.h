#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "reports/engine/ReportPeriod.h"
#include "shared/ArchiveScan.h"
#include "shared/Clock.h"

class TDiskLabelList;

// The media of a reports folder as the report screens and lumeno-cli offer them: printers,
// their media, what a medium holds and its months, and which of them is chosen by default.

// "ABC 12345678" or "AB  12345678": a printer as the device lists show it.
bool IsListedDevice(QStringView text);

// One medium folder of the reports folder.
struct TCatalogMedium
{
    QString Device;       // "ABC 12345678"
    QString MediumText;   // "002"
    int Number = 0;
    QString FolderName;   // "ABC_12345678.002"
    QString Folder;       // full path, ends with the separator
};

class TMediaCatalogue
{
public:
    TMediaCatalogue() = default;
    // The medium folders of reportsDir, sorted by name; none when it cannot be listed.
    explicit TMediaCatalogue(const QString &reportsDir, const TScanPump &pump = {});

    const QList<TCatalogMedium> &Media() const { return fMedia; }
    bool IsEmpty() const { return fMedia.isEmpty(); }
    const TCatalogMedium &At(qsizetype ix) const { return fMedia.at(ix); }
    // Each printer once, in the order of its first folder.
    QStringList Devices() const;
    bool HasDevice(const QString &device) const;
    // Indexes into Media() of the printer's media, in folder order (so the highest number last).
    QList<qsizetype> MediaOf(const QString &device) const;

private:
    QList<TCatalogMedium> fMedia;
};

// Defaults of the selector. The remembered printer, else the first (fallback set); -1 when none.
qsizetype ChooseDevice(const QStringList &devices, const QString &remembered, bool &fallback);
// Without an earlier fallback the remembered medium, else the last (fallback set); after a
// fallback always the last. -1 when there is none.
qsizetype ChooseMedium(const QStringList &mediumTexts, const QString &remembered, bool &fallback);
// The remembered month when asked for and present, else the last; -1 when there is none.
qsizetype ChooseMonth(const QStringList &months, const QString &remembered, bool selectRemembered);

// What a medium folder holds, as ScanMedium finds it. The ranges are set only when it holds a
// report.
struct TMediumContents
{
    QStringList Entries;   // "NNNN=path", by report number
    int ReportFrom = 0;
    int ReportTo = 0;
    QDate DateFrom;
    QDate DateTo;
    bool IsEmpty() const { return Entries.isEmpty(); }
};
TMediumContents ScanContents(const QString &mediumFolder, const TScanPump &pump = {});

// The months a medium folder holds reports of (year folders, then month folders of each, by the
// readers' patterns), sorted as text; empty without a folder.
QStringList ListMediumMonths(const QString &mediumFolder, const TScanPump &pump = {});

// The labels of the medium folder that belong to its printer, sorted by medium number.
void LoadMediumLabels(const TCatalogMedium &medium, TDiskLabelList &labels, const IClock &clock = SystemClock(),
                      const TScanPump &pump = {});
