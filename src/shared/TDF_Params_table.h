#pragma once

#include <array>
#include <cstddef>

#include <QDate>
#include <QString>
#include <QStringView>

// The settings both programs keep in their shared store, one row each, in the order ReadParams
// reads them. WriteParams stores the rows of the calling program in the same order.
enum class TParam
{
    ArchiveDirectory,
    ReportsDirectory,
    ComPort,
    FreeDiskSpace,
    CurrentCashRegister,
    CurrentDiskDirectory,
    CurrentDiskNumber,
    CurrentReportFile,
    PartReportSendMode,
    ReportType,
    ReportMode,
    ReportCashReg,
    ReportDiskNo,
    ReportFrom,
    ReportTo,
    ReportNewPage,
    ReportMonth,
    SearchCashReg,
    SearchDiskNo,
    SearchFrom,
    SearchTo,
    SearchNewPage,
    SearchPTU,
    SearchStPTU,
    SearchBy,
    SearchStock,
    SearchByCashName,
    SearchShowParagon,
};

// What a setting holds, and so how it is stored.
enum class TParamType
{
    Text,     // a string value, as is
    Folder,   // a string value, read with the separator appended unless empty
    Number,   // a 32-bit value, or its decimal text when it is stored as text
    Flag,     // "1" or "0"; read as a number in either form, non-zero is true
    Date,     // "dd-mm-yyyy" text; a QDate to the program
};

// The program whose WriteParams stores a setting; the other one only reads it.
enum class TParamWriter
{
    Sarvik,
    Lumeno,
};

enum class TDefaultRule
{
    Given,           // the row's Number (Number, Flag) or Text (Text, Date)
    ProgramFolder,   // the running program's folder
    ArchiveFolder,   // stored empty counts as missing: TDF_Params::DefaultReportsDirectory()
    MonthStart,      // the first day of the current month
    MonthEnd,        // the last day of the current month
};

struct TParamDefault
{
    TDefaultRule Rule = TDefaultRule::Given;
    int Number = 0;
    QStringView Text = {};
};

struct TParamRow
{
    TParam Id;
    QStringView Section;      // sub-sections joined with "/"
    QStringView Name;         // as read; names compare without regard to case
    TParamType Type;
    TParamDefault Default;    // when the value is missing, or not a decimal number where one is due
    TParamWriter Writer;
    QStringView WrittenName = {};   // when a value is created under another spelling than Name
};

namespace ParamRows {

using enum TParamType;
using enum TParamWriter;
using enum TDefaultRule;

inline constexpr QStringView Directories = u"Directories";
inline constexpr QStringView Options = u"Options";
inline constexpr QStringView Current = u"Current cash register";
inline constexpr QStringView Reports = u"Options/Peroid reports";
inline constexpr QStringView Search = u"Options/Search sales";

inline constexpr std::array Table{
    TParamRow{TParam::ArchiveDirectory, Directories, u"Archives", Folder, {ProgramFolder}, Sarvik},
    TParamRow{TParam::ReportsDirectory, Directories, u"Reports", Folder, {ArchiveFolder}, Lumeno},
    TParamRow{TParam::ComPort, Options, u"COM port", Text, {}, Sarvik, u"COM Port"},
    TParamRow{TParam::FreeDiskSpace, Options, u"Minimal free disk space", Number, {.Number = 10}, Sarvik},
    TParamRow{TParam::CurrentCashRegister, Current, u"Cash register", Text, {}, Sarvik},
    TParamRow{TParam::CurrentDiskDirectory, Current, u"Disk directory", Text, {}, Sarvik},
    TParamRow{TParam::CurrentDiskNumber, Current, u"Disk number", Number, {.Number = -1}, Sarvik},
    TParamRow{TParam::CurrentReportFile, Current, u"Report file", Text, {}, Sarvik},
    TParamRow{TParam::PartReportSendMode, Current, u"Part report send mode", Flag, {}, Sarvik},
    TParamRow{TParam::ReportType, Reports, u"Type", Number, {}, Lumeno},
    TParamRow{TParam::ReportMode, Reports, u"Mode", Number, {.Number = 2}, Lumeno},
    TParamRow{TParam::ReportCashReg, Reports, u"Cash register", Text, {}, Lumeno},
    TParamRow{TParam::ReportDiskNo, Reports, u"Disk", Text, {}, Lumeno},
    TParamRow{TParam::ReportFrom, Reports, u"Date from", Date, {MonthStart}, Lumeno},
    TParamRow{TParam::ReportTo, Reports, u"Date to", Date, {MonthEnd}, Lumeno},
    TParamRow{TParam::ReportNewPage, Reports, u"New page", Flag, {}, Lumeno},
    TParamRow{TParam::ReportMonth, Reports, u"Month", Text, {}, Lumeno},
    TParamRow{TParam::SearchCashReg, Search, u"Cash register", Text, {}, Lumeno},
    TParamRow{TParam::SearchDiskNo, Search, u"Disk", Text, {}, Lumeno},
    TParamRow{TParam::SearchFrom, Search, u"Date from", Date, {MonthStart}, Lumeno},
    TParamRow{TParam::SearchTo, Search, u"Date to", Date, {MonthEnd}, Lumeno},
    TParamRow{TParam::SearchNewPage, Search, u"New page", Flag, {}, Lumeno},
    TParamRow{TParam::SearchPTU, Search, u"PTU", Text, {.Text = u"23"}, Lumeno},
    TParamRow{TParam::SearchStPTU, Search, u"PTU symbol", Text, {.Text = u"A"}, Lumeno},
    TParamRow{TParam::SearchBy, Search, u"Search by", Number, {}, Lumeno},
    TParamRow{TParam::SearchStock, Search, u"Stock name", Text, {}, Lumeno},
    TParamRow{TParam::SearchByCashName, Search, u"By cash register name", Flag, {}, Lumeno},
    TParamRow{TParam::SearchShowParagon, Search, u"Show paragon", Flag, {}, Lumeno},
};

} // namespace ParamRows

inline constexpr const auto &ParamTable = ParamRows::Table;
inline constexpr std::size_t ParamCount = ParamTable.size();

constexpr const TParamRow &ParamRow(TParam param)
{
    return ParamTable[static_cast<std::size_t>(param)];
}

// Every row sits at its own place, so ParamRow needs no search.
static_assert([] {
    for (std::size_t i = 0; i < ParamCount; ++i) {
        if (static_cast<std::size_t>(ParamTable[i].Id) != i)
            return false;
    }
    return true;
}());

// The type a setting has in the program.
template <TParamType> struct TParamValueType;
template <> struct TParamValueType<TParamType::Text> { using Type = QString; };
template <> struct TParamValueType<TParamType::Folder> { using Type = QString; };
template <> struct TParamValueType<TParamType::Number> { using Type = int; };
template <> struct TParamValueType<TParamType::Flag> { using Type = bool; };
template <> struct TParamValueType<TParamType::Date> { using Type = QDate; };

template <TParam P>
using TParamValue = typename TParamValueType<ParamRow(P).Type>::Type;
