#pragma once

#include <optional>

#include <QDate>
#include <QString>
#include <QStringView>

// Every name of the archive tree is formed and checked here; no other code builds one by hand.
//
//   R/AAA_NNNNNNNN.DDD/                 medium folder
//   R/AAA_NNNNNNNN.DDD/YYYY/MM/DD/      date folder
//     .../RRRR.txt, RRRR.skt            report copy and its digest file
//   R/AAA_NNNNNNNN.DDD/RRRR.txt         report in part-send mode; 9999.txt: number not yet known
//   R/AAA_NNNNNNNN.DDD/etykieta_LLL.txt, etykieta_LLL.skt     medium label and its digest file
//   R/AAA_NNNNNNNN.DDD/AAA_NNNNNNNN_DDD.skt                   key file of the medium
//   R/AAA_NNNNNNNN_0000.txt, AAA_NNNNNNNN_0000.skt            report copy of no medium
//
// Folder paths end with the separator. Functions that take numbers from the printer take integers
// or checked text and throw TAppError otherwise, so no name can point outside the archive.

// Report numbers 0 and 9999 are the archiver's own markers, never real reports.
constexpr int NoMediumReportNumber = 0;
constexpr int UnknownReportNumber = 9999;
constexpr int MinReportNumber = 1;
constexpr int MaxReportNumber = 2200;
constexpr int MinDiskNumber = 1;
constexpr int MaxDiskNumber = 999;
constexpr int CashRegisterLength = 12;
// 0-based position of the separator between letters and digits of a unique number.
constexpr int CashRegisterSeparatorIndex = 3;

// Patterns of the readers: found anywhere in a name unless anchored, case-sensitive.
// A medium folder, matched whole by every reader (\A and \z: "$" would also match before a final
// line feed): three capital letters, the third of which may be a blank as the archiver stores
// "AB _12345678.001", then "_", eight digits, ".", three digits.
inline constexpr auto MediumFolderPattern = u"\\A[A-Z]{2}[A-Z ]_[0-9]{8}\\.[0-9]{3}\\z";
inline constexpr auto YearFolderPattern = u"[0-9]{4}";
inline constexpr auto MonthFolderPattern = u"[0-9]{2}";
inline constexpr auto LabelFilePattern = u"etykieta_[0-9]{3}.txt";
inline constexpr auto LeftoverReportPattern = u"[0-9]{4}.[t,T][x,X][t,T]";
// A pattern that every name matches, for listings that filter by mask alone.
inline constexpr auto AnyNamePattern = u"";

// Wildcard masks: matched without regard to case; "*." matches names without an extension.
inline constexpr auto AnyEntryMask = u"*";
inline constexpr auto FolderMask = u"*.";
inline constexpr auto TextFileMask = u"*.txt";
inline constexpr auto LabelFileMask = u"etykieta*.txt";

enum class TArchiveNameKind { YearFolder, MonthFolder, DayFolder, ReportFile };

// True when name is acceptable for kind. A day folder is given as the joined YYYYMMDD text
// of its year, month and day folder names, read by position (extra characters play no part).
bool ValidateArchiveName(QStringView name, TArchiveNameKind kind);

// The date of a joined YYYYMMDD day-folder text; nullopt when it is no valid day folder.
std::optional<QDate> DayFolderDate(QStringView joined);

// Wildcard match ("*", "?") without regard to case, as the file system matches masks.
bool MatchesMask(QStringView name, QStringView mask);

// "ABC 12345678": three capital letters, a space, eight digits.
bool IsShownCashRegister(QStringView text);
// "ABC_12345678": three capital letters, "_", eight digits.
bool IsFolderCashRegister(QStringView text);
// True when the text is 12 characters that may stand in a file name (no separator, no ".",
// nothing a file system refuses); the 4th character is not looked at.
bool IsSafeCashRegister(QStringView text);
// The unique number with "_" as its 4th character; throws TAppError unless IsSafeCashRegister.
QString CashRegisterFolderForm(QStringView cashRegister);
// The unique number with a space as its 4th character (text shorter than 4 is returned as is).
QString CashRegisterShownForm(QStringView cashRegister);

// "007": a medium or label number written with (at least) three digits.
QString DiskNumberText(int diskNumber);

// "ABC_12345678.007". Throws TAppError for an unsafe number or a negative medium number.
QString MediumFolderName(QStringView cashRegister, int diskNumber);
// root + MediumFolderName + separator.
QString MediumFolderPath(const QString &root, QStringView cashRegister, int diskNumber);

struct TMediumFolder
{
    QString CashRegister;   // shown form, "ABC 12345678"
    int DiskNumber = 0;
    QString DiskText;       // "007", as the medium lists show it
};
// The printer and medium of a folder name matching MediumFolderPattern; nullopt otherwise.
std::optional<TMediumFolder> ParseMediumFolderName(QStringView name);

// mediumFolder + "YYYY/MM/DD/" (four, two and two digits at least). Throws on negative parts.
QString DateFolderPath(const QString &mediumFolder, int year, int month, int day);
QString DateFolderPath(const QString &mediumFolder, QDate date);

// "0012.txt". Throws TAppError on a negative number.
QString ReportFileName(int reportNumber);
// dateFolder + ReportFileName; also the part-send file when given the medium folder itself.
QString ReportFilePath(const QString &folder, int reportNumber);
// mediumFolder + "9999.txt": the copy whose report number is not yet known.
QString UnknownReportPath(const QString &mediumFolder);
// root + "ABC_12345678_0000.txt": the copy that belongs to no medium.
QString NoMediumReportPath(const QString &root, QStringView cashRegister);
// The digest file of a text file: its path with the last three characters replaced by "skt".
QString DigestFilePath(const QString &textPath);

// "etykieta_007.txt".
QString LabelFileName(int labelNumber);
// True when the name as the printer sent it reads ETYKIETA_???.TXT without regard to case and
// its three middle characters may stand in a file name.
bool IsSafeLabelFileName(QStringView sentName);
// True when the name as sent reads ETYKIETA_NNN.TXT without regard to case, NNN being three
// digits of a number of at least 1: the names a label is written under.
bool IsLabelFileName(QStringView sentName);
// mediumFolder + the label name as sent; throws TAppError unless IsSafeLabelFileName.
QString LabelFilePath(const QString &mediumFolder, QStringView sentName);
// mediumFolder + the first 12 characters of the label name + ".skt"; same check.
QString LabelDigestPath(const QString &mediumFolder, QStringView sentName);

// mediumFolder + "ABC_12345678_007.skt": the key file that seals the medium.
QString KeyFilePath(const QString &mediumFolder, QStringView cashRegister, int diskNumber);

// True for a part-send or 9999 leftover name in a medium folder (mask and pattern both match).
bool IsLeftoverReportName(QStringView name);
// mediumFolder + the first five characters of a leftover name + "skt" ("0012.skt" for
// "0012.txt"; a longer name such as "x0012.txt" gives "x0012skt").
QString LeftoverDigestPath(const QString &mediumFolder, QStringView leftoverName);
