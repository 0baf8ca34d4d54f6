#pragma once

#include <QDate>
#include <QList>
#include <QStringList>
#include <QString>

#include "ArchiveLayout.h"

class TCliParser;
class TDiskLabelList;

// One medium folder of the reports folder, as the medium selector shows it.
struct TCliMedium
{
    QString Device;       // "ABC 12345678"
    QString MediumText;   // "002"
    int Number = 0;
    QString Folder;       // full path, ends with the separator
};

// What ScanMedium finds in a medium folder.
struct TMediumContents
{
    QStringList Entries;             // "NNNN=path", by report number
    int ReportFrom = 0;
    int ReportTo = 0;
    QDate DateFrom;
    QDate DateTo;
    bool IsEmpty() const { return Entries.isEmpty(); }
};
TMediumContents ScanContents(const QString &mediumFolder);

// The medium folders of the reports folder, sorted by name.
QList<TCliMedium> ListMedia(const QString &reportsDir);

// The settings a screen remembers its printer and medium by.
struct TRememberedMedium
{
    QString Device;
    QString MediumText;
};

// The medium of --printer and --medium. Without them the selector's rule: the remembered printer,
// else the first; the remembered medium of that printer, else its last. Throws TAppError in
// Polish when the reports folder has no such printer or medium.
TCliMedium SelectMedium(const QString &reportsDir, const TCliParser &parser, const TRememberedMedium &remembered);

// The printer typed (when not empty), else the remembered one when it has media, else the first
// printer (*fallback then set). Throws TAppError when the reports folder has no such printer.
QString SelectDevice(const QList<TCliMedium> &media, const QString &reportsDir, const QString &typed,
                     const QString &remembered, bool *fallback = nullptr);

// "ABC 12345678" from what a user types ("abc_12345678" too); throws TCliUsageError otherwise.
QString ParsePrinter(const QString &typed);

// Adds --printer and --medium.
void AddMediumOptions(TCliParser &parser);

// The labels of the medium folder that belong to its printer, sorted by medium number.
void LoadMediumLabels(const TCliMedium &medium, TDiskLabelList &labels);
