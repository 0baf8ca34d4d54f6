/*
 * Builds an XLSX workbook in memory from an export result, or refuses when the workbook library is
 * missing. ExportXlsx opens a TWorkbookFile in its own temporary folder, creates four shared cell
 * formats and the document properties, fills one TSheet with the report rows and a second with the
 * summaries, and reads the closed file back as bytes. Every library call goes through the TXlsx
 * table, which is looked up once. Xlsx() throws before any call when a function is missing, and
 * Check turns each failing return code into a TAppError. A TSheet only moves forward through its
 * row and column cursor, so each writer must emit cells in its header's column order.
 */
#include "reports/engine/ReportExportXlsx.h"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef PELVARO_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

#include "shared/AppError.h"
#include "shared/LateLibrary.h"

using namespace Qt::Literals::StringLiterals;

#ifndef PELVARO_HAVE_XLSXWRITER

// Without the library in the build, export is never offered, and ExportXlsx below throws for any
// input.
bool XlsxExportAvailable()
{
    return false;
}

QByteArray ExportXlsx(const TExportResult &)
{
    throw TAppError(u"Ta wersja programu nie zapisuje skoroszytów XLSX; wybierz CSV albo JSON."_s);
}

#else

namespace {

// Amounts are held in hundredths, so 12345 is written as the number 123.45.
constexpr double Hundred = 100.0;
// Example: a rate of 2300 becomes 0.23, which RateFormat shows as 23.00%.
constexpr double RateHundred = 10000.0;   // rates are hundredths of a percent
constexpr double ColumnWidth = 12;      // characters
// A column is at least ColumnWidth wide, and a longer header name gets this much extra: a
// 15-character name gives 17.
constexpr double HeaderPadding = 2;
constexpr auto AmountFormat = "#,##0.00";
constexpr auto RateFormat = "0.00%";
constexpr auto DateFormat = "yyyy-mm-dd";
// Written as text in place of an amount equal to AmountOverflow, the same word AmountText prints.
constexpr auto OverflowText = u"PRZEPEŁNIENIE";

// The library's functions, opened at the first workbook (see TLateLibrary): only the export
// writes workbooks. Named as the library names them.
struct TXlsx
{
    // Each member has the exact pointer type of the library function of the same name, so calls
    // through it are type-checked like direct calls.
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_set_properties) workbook_set_properties = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::worksheet_freeze_panes) worksheet_freeze_panes = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime = nullptr;
};

// Null when the library, or one of its functions, is missing.
const TXlsx *LoadXlsx()
{
    // The lambda runs only on the first call, as a function-local static. A failed lookup is
    // stored as nullopt, so later calls return null at once without searching again.
    static const std::optional<TXlsx> xlsx = []() -> std::optional<TXlsx> {
        // The library object is static so it stays open for the program's life, which keeps every
        // stored function pointer valid.
        static const TLateLibrary library(PELVARO_XLSXWRITER_SONAME);
        TXlsx x;
        const auto find = [&](auto &function, const char *name) {
            // decltype(function) is a reference here because of the auto & parameter, so
            // remove_reference_t gives the plain pointer type to look up.
            function = library.Function<std::remove_reference_t<decltype(function)>>(name);
            return function != nullptr;
        };
        // The && chain stops at the first missing name, and a single miss makes the whole table
        // unusable.
        if (!(find(x.workbook_new_opt, "workbook_new_opt") && find(x.workbook_close, "workbook_close")
              && find(x.workbook_add_format, "workbook_add_format")
              && find(x.workbook_add_worksheet, "workbook_add_worksheet")
              && find(x.workbook_set_properties, "workbook_set_properties")
              && find(x.format_set_bold, "format_set_bold") && find(x.format_set_num_format, "format_set_num_format")
              && find(x.worksheet_freeze_panes, "worksheet_freeze_panes")
              && find(x.worksheet_set_column, "worksheet_set_column")
              && find(x.worksheet_write_string, "worksheet_write_string")
              && find(x.worksheet_write_number, "worksheet_write_number")
              && find(x.worksheet_write_datetime, "worksheet_write_datetime")))
            return std::nullopt;
        return x;
    }();
    return xlsx ? &*xlsx : nullptr;
}

const TXlsx &Xlsx()
{
    // Every workbook call goes through here, so a missing library becomes a user message naming
    // the library file instead of a call through a null pointer.
    const TXlsx *x = LoadXlsx();
    if (x == nullptr)
        throw TAppError(u"Nie można zapisać skoroszytu XLSX: brak biblioteki %1; wybierz CSV albo JSON."_s.arg(
            QString::fromLatin1(PELVARO_XLSXWRITER_SONAME)));
    return *x;
}

// Any failed call of the library ends the workbook; the message never shows its English text.
void Check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw TAppError(u"Nie można utworzyć skoroszytu XLSX."_s);
}

// One sheet filled row by row, cell by cell, in the workbook's formats.
class TSheet
{
public:
    // Created once per workbook in ExportXlsx and shared by both sheets. A null format leaves a
    // cell in the default style.
    struct TFormats
    {
        lxw_format *Header = nullptr;
        lxw_format *Amount = nullptr;
        lxw_format *Rate = nullptr;
        lxw_format *Date = nullptr;
    };

    TSheet(lxw_workbook *book, const QString &name, const TFormats &formats)
        : fSheet(Xlsx().workbook_add_worksheet(book, name.toUtf8().constData())), fFormats(formats)
    {
        // A null sheet is reported by handing Check an error code, so it throws like any other
        // failed call.
        if (fSheet == nullptr)
            Check(LXW_ERROR_MEMORY_MALLOC_FAILED);
    }

    // Writes the names across row 0, freezes the pane below that row, sets the column widths, and
    // moves the cursor to row 1. It must come before any other write, because later writes go to
    // the current row.
    void Header(const QStringList &names)
    {
        for (const QString &name : names)
            Check(Xlsx().worksheet_write_string(fSheet, 0, Next(), name.toUtf8().constData(), fFormats.Header));
        // The header stays in view; each column wide enough for its name.
        Xlsx().worksheet_freeze_panes(fSheet, 1, 0);
        for (qsizetype c = 0; c < names.size(); ++c) {
            // Example: a 5-character name gives max(12, 7) = 12, and a 15-character name gives 17.
            const double width = std::max(ColumnWidth, double(names.at(c).size()) + HeaderPadding);
            Check(Xlsx().worksheet_set_column(fSheet, lxw_col_t(c), lxw_col_t(c), width, nullptr));
        }
        NewRow();
    }

    // Rows only move forward, so each row must be written whole and in column order before this
    // call.
    void NewRow()
    {
        ++fRow;
        fCol = 0;
    }

    void Text(const QString &text)
    {
        // The column is used up even for empty text, which leaves a blank cell and keeps the later
        // columns in line.
        const lxw_col_t col = Next();
        if (!text.isEmpty())
            Check(Xlsx().worksheet_write_string(fSheet, fRow, col, text.toUtf8().constData(), nullptr));
    }

    void Number(double value) { Check(Xlsx().worksheet_write_number(fSheet, fRow, Next(), value, nullptr)); }

    // Example: 123456 is written as the number 1234.56 in AmountFormat. AmountOverflow becomes
    // text instead.
    void Amount(qint64 amount)
    {
        if (amount == AmountOverflow)
            Text(QString::fromUtf16(OverflowText));
        else
            Check(Xlsx().worksheet_write_number(fSheet, fRow, Next(), double(amount) / Hundred, fFormats.Amount));
    }

    void Blank() { Next(); }

    // A percentage as a number; "SP.ZW.PTU" and "-" as the report prints them.
    void Rate(qint64 rate)
    {
        // Rates accepted by IsTaxedRate become a fraction in the percent format. Any other rate is
        // written as the text RateText gives it.
        if (IsTaxedRate(rate))
            Check(Xlsx().worksheet_write_number(fSheet, fRow, Next(), double(rate) / RateHundred, fFormats.Rate));
        else
            Text(RateText(rate));
    }

    void Date(const QDate &date)
    {
        // An invalid date still takes its column, as a blank cell.
        if (!date.isValid()) {
            Blank();
            return;
        }
        // The time fields are zero, so the cell holds midnight of that day.
        lxw_datetime when{date.year(), date.month(), date.day(), 0, 0, 0.0};
        Check(Xlsx().worksheet_write_datetime(fSheet, fRow, Next(), &when, fFormats.Date));
    }

private:
    lxw_col_t Next() { return fCol++; }

    lxw_worksheet *fSheet;
    TFormats fFormats;
    // Starts at 0 for the header row; Header's NewRow moves it to 1.
    lxw_row_t fRow = 0;
    lxw_col_t fCol = 0;
};

// The column order WriteSummaries follows: seven fields, then three groups of PtuLetters columns
// (taxed sales, exempt sales, tax), then six totals.
QStringList SummaryHeader()
{
    QStringList h{u"Drukarka"_s, u"Nośniki"_s, u"Waluta"_s, u"Od"_s, u"Do"_s, u"Raport od"_s, u"Raport do"_s};
    for (const QString &part : {u"Sprzedaż opodatkowana "_s, u"Sprzedaż zwolniona "_s, u"PTU "_s}) {
        for (int l = 0; l < PtuLetters; ++l)
            h << part + PtuLetter(l);
    }
    h << u"Łączna kwota PTU"_s << u"Łączna należność"_s << u"Paragony"_s << u"Anulowane paragony"_s
      << u"Kwota anulowanych"_s << u"Zerowania RAM"_s;
    return h;
}

// Each row emits five fields, then a rate, a sales amount and a tax amount for each tax letter,
// then six totals. This must match the order of ExportHeader.
void WriteRows(TSheet &sheet, const QList<TExportRow> &rows)
{
    sheet.Header(ExportHeader());
    for (const TExportRow &r : rows) {
        sheet.Text(r.Device);
        sheet.Text(r.MediumText);
        sheet.Number(r.Report);
        sheet.Date(r.Date);
        sheet.Text(r.Currency);
        for (int l = 0; l < PtuLetters; ++l) {
            sheet.Rate(r.Rates[l]);
            sheet.Amount(r.Sales[l]);
            // The tax cell is left blank for untaxed rates, so every letter still takes exactly
            // three columns.
            if (IsTaxedRate(r.Rates[l]))
                sheet.Amount(r.Tax[l]);
            else
                sheet.Blank();
        }
        sheet.Amount(r.TaxTotal);
        sheet.Amount(r.Due);
        sheet.Number(double(r.Receipts));
        sheet.Number(r.Cancelled);
        sheet.Amount(r.CancelledValue);
        // Written as the number 1 or 0, not as a boolean cell.
        sheet.Number(r.RamCleared ? 1 : 0);
        sheet.NewRow();
    }
}

void WriteSummaries(TSheet &sheet, const QList<TExportSummary> &summaries)
{
    sheet.Header(SummaryHeader());
    for (const TExportSummary &s : summaries) {
        const TReportSums &sums = s.Sums;
        sheet.Text(s.Device);
        sheet.Text(s.Media.join(u", "_s));
        sheet.Text(sums.Waluta);
        sheet.Date(sums.RepFromDate);
        sheet.Date(sums.RepToDate);
        sheet.Number(sums.RepFromWal);
        sheet.Number(sums.RepToWal);
        for (int l = 0; l < PtuLetters; ++l)
            sheet.Amount(sums.PTUSums[TaxedRow][l].Netto);
        for (int l = 0; l < PtuLetters; ++l)
            sheet.Amount(sums.PTUSums[UntaxedRow][l].Netto);
        for (int l = 0; l < PtuLetters; ++l)
            sheet.Amount(sums.PTUSums[TaxedRow][l].PTU);
        sheet.Amount(sums.PTUSum);
        sheet.Amount(sums.ReportSum);
        sheet.Number(double(sums.ParLicba));
        sheet.Number(sums.ParAnulLb);
        sheet.Amount(sums.ParAnulWar);
        sheet.Number(sums.ZerRAM);
        sheet.NewRow();
    }
}

// The library writes to a named file only; the workbook is made in a folder of its own and read
// back, so that the caller writes the target whole or not at all.
class TWorkbookFile
{
public:
    // Throws before any library call when the folder cannot be made. The library's scratch files
    // go to the same folder through tmpdir.
    TWorkbookFile()
    {
        if (!fDir.isValid())
            throw TAppError(u"Nie można utworzyć folderu tymczasowego dla skoroszytu XLSX."_s);
        // Kept in a member so that the tmpdir pointer given to the library points into storage
        // that lives as long as the workbook.
        fTmp = QDir::toNativeSeparators(fDir.path()).toLocal8Bit();
        lxw_workbook_options options{};
        options.tmpdir = fTmp.data();
        fBook = Xlsx().workbook_new_opt(QFile::encodeName(Path()).constData(), &options);
        if (fBook == nullptr)
            throw TAppError(u"Nie można utworzyć skoroszytu XLSX."_s);
    }
    // Covers every thrown path: a half-written workbook is still closed. Close clears fBook, so
    // the workbook is never closed twice.
    ~TWorkbookFile()
    {
        // A workbook exists only where the library was loaded.
        if (fBook != nullptr)
            LoadXlsx()->workbook_close(fBook);
    }
    TWorkbookFile(const TWorkbookFile &) = delete;
    TWorkbookFile &operator=(const TWorkbookFile &) = delete;

    lxw_workbook *Book() { return fBook; }

    // Must be the last call on the workbook, since the file is complete only after workbook_close.
    // fBook is cleared before Check, so the destructor skips it even when Check throws.
    QByteArray Close()
    {
        Check(Xlsx().workbook_close(std::exchange(fBook, nullptr)));
        QFile file(Path());
        if (!file.open(QIODevice::ReadOnly))
            throw TAppError(u"Nie można utworzyć skoroszytu XLSX."_s);
        return file.readAll();
    }

private:
    QString Path() const { return fDir.filePath(u"eksport.xlsx"_s); }

    // The destructor body closes the workbook before the members are destroyed, so the file is
    // finished before the folder is removed with fDir.
    QTemporaryDir fDir;
    QByteArray fTmp;
    lxw_workbook *fBook = nullptr;
};

} // namespace

bool XlsxExportAvailable()
{
    return LoadXlsx() != nullptr;
}

// The formats and properties are set up before the sheets, the rows sheet is added before the
// summary, and Close comes last.
QByteArray ExportXlsx(const TExportResult &result)
{
    TWorkbookFile file;
    lxw_workbook *book = file.Book();
    TSheet::TFormats formats;
    formats.Header = Xlsx().workbook_add_format(book);
    Xlsx().format_set_bold(formats.Header);
    formats.Amount = Xlsx().workbook_add_format(book);
    Xlsx().format_set_num_format(formats.Amount, AmountFormat);
    formats.Rate = Xlsx().workbook_add_format(book);
    Xlsx().format_set_num_format(formats.Rate, RateFormat);
    formats.Date = Xlsx().workbook_add_format(book);
    Xlsx().format_set_num_format(formats.Date, DateFormat);

    // Held in named arrays because properties only stores raw pointers into them.
    QByteArray title = u"Raporty dobowe drukarek fiskalnych"_s.toUtf8();
    QByteArray producer("Pelvaro");
    lxw_doc_properties properties{};
    properties.title = title.data();
    properties.company = producer.data();
    Check(Xlsx().workbook_set_properties(book, &properties));

    TSheet rows(book, u"Raporty dobowe"_s, formats);
    WriteRows(rows, result.Rows);
    TSheet summary(book, u"Podsumowanie"_s, formats);
    WriteSummaries(summary, result.Summaries);
    return file.Close();
}

#endif
