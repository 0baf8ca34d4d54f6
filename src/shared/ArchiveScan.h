#pragma once

#include <functional>

#include <QDate>
#include <QString>
#include <QStringList>

// Called after every entry or file a scan handles, so a window can stay alive meanwhile.
using TScanPump = std::function<void()>;

enum class TEntryKind { Any, Folders, Files };

// Adds to names (cleared first when clearFirst) the plain names of the entries of folder that
// match the wildcard mask (without regard to case), are of the given kind and in which the
// regular expression pattern finds a match. Names beginning with "." are skipped. The names
// added are sorted without regard to case on every platform. A folder that does not exist adds
// nothing; so does an invalid pattern.
void ListDirectory(const QString &folder, const QString &mask, const QString &pattern,
                   bool clearFirst, QStringList &names, TEntryKind kind = TEntryKind::Any,
                   const TScanPump &pump = {});

// Fills files with the full paths of the report files of one medium folder whose date folders
// lie from dateFrom to dateTo inclusive, sorted without regard to case; of several copies of one
// file name only the one in the latest date folder stays.
void FindReportFiles(const QString &diskFolder, QStringList &files, QDate dateFrom, QDate dateTo,
                     const TScanPump &pump = {});

// The files FindReportFiles lists for the dates, taken from the medium's ScanMedium entries
// instead of a walk over its folders (the caller has just made them).
QStringList ReportFilesOfEntries(const QString &diskFolder, const QStringList &entries, QDate dateFrom,
                                 QDate dateTo);

// Fills entries with "NNNN=<full path>" for every report file of the medium folder, sorted
// (copies in several date folders all stay), and widens the ranges given: each of them may be
// null, and none is ever narrowed, so an empty medium leaves them as they were.
void ScanMedium(const QString &diskFolder, QStringList &entries, int *minReport, int *maxReport,
                QDate *minDate, QDate *maxDate, const TScanPump &pump = {});

// The parts of a ScanMedium entry.
QString ScanEntryNumber(const QString &entry);
QString ScanEntryPath(const QString &entry);
