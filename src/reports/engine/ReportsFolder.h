#pragma once

#include <QString>

// Why the reports folder cannot be used, in Polish: it is not there (a drive that was removed or
// a share that went away) or cannot be listed. Empty when it can. An empty listing would otherwise
// look like an archive without media.
QString ReportsFolderError(const QString &folder);

// What the screens say when the reports folder holds no medium folder at all (a first start, or
// a folder chosen by mistake), in Polish, pointing to the settings where the folder is chosen.
QString NoMediaMessage(const QString &folder);

// Throws TAppError with ReportsFolderError's message when there is one.
void RequireReportsFolder(const QString &folder);
