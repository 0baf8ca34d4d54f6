#pragma once

#include <QDate>
#include <QList>
#include <QStringList>
#include <QString>

#include "reports/engine/MediaCatalogue.h"
#include "shared/ArchiveLayout.h"

class TCliParser;

// One medium folder of the reports folder, as the medium selector shows it.
using TCliMedium = TCatalogMedium;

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

// Throws TAppError when the reports folder holds no medium.
void RequireMedia(const TMediaCatalogue &media, const QString &reportsDir);

// The printer typed (when not empty), else the remembered one when it has media, else the first
// printer (*fallback then set). Throws TAppError when the reports folder has no such printer.
QString SelectDevice(const TMediaCatalogue &media, const QString &reportsDir, const QString &typed,
                     const QString &remembered, bool *fallback = nullptr);

// "ABC 12345678" from what a user types ("abc_12345678" too); throws TCliUsageError otherwise.
QString ParsePrinter(const QString &typed);

// Adds --printer and --medium.
void AddMediumOptions(TCliParser &parser);

