// Printout parsing and the receipt operations over a fuzzed stored copy.
#include "FuzzSupport.h"
#include "ReportFiles.h"
#include "reports/engine/DailyReport.h"
#include "reports/engine/ProjectTypes.h"
#include "reports/engine/Receipts.h"
#include "reports/engine/ReportText.h"
#include "shared/AppError.h"

using namespace Qt::Literals::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The folder is static and reused across inputs. The relative name puts the copy under a
    // year/month/day path of the medium, where stored copies live.
    static TReportFiles files;
    const QString path = files.Write(u"2012/03/05/0012.txt"_s,
                                     QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    TReportText text;
    // A file that fails to load ends the input early, but the input is still counted.
    try {
        text.Load(path);
    } catch (const TAppError &) {
        FuzzSupport::Count("files", 1);
        return 0;
    }
    TitleLines(text);
    try {
        const TRaportFiskalny report = ReadDailyReportHeader(text);
        // Sums are added only when a report number was read from the header.
        if (!report.Numer.isEmpty()) {
            TReportSums sums;
            ResetSums(sums);
            TStawkiPTU rates;
            AddDailyReport(text, sums, rates, report.ixPocz);
        }
    } catch (const TAppError &) {
    }
    TParagon header;
    TPozParagonu item;
    for (qsizetype i = 0; i < text.Count(); ++i) {
        if (text.Marker(i) == TMarker::Start) {
            // The index is a copy, so ReadPrintoutHeader can move it without making the loop skip
            // lines.
            qsizetype index = i;
            ReadPrintoutHeader(text, index, header);
        } else if (text.Marker(i) == TMarker::Sale) {
            ParseSaleLine(text, i, item);
            NormalizePrinterName(item.Nazwa);
        }
    }
    int first = 0;
    int last = 0;
    FindReceiptNumberRange(text, first, last);
    // The range is handed over through copies, so first and last keep the values found.
    int from = first;
    int to = last;
    ReceiptRangeToLines(text, from, to);
    QStringList copy;
    // This uses the number from the last printout header read in the loop, or from the
    // default-constructed header when none was found.
    CollectReceiptPrintout(text, header.Numer, copy);
    FuzzSupport::Count("files", 1);
    return 0;
}
