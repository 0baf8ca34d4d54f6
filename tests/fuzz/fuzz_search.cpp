// The three sales search routines over a fuzzed stored copy. The first line of the input holds the
// search terms (name, symbol, rate, separated by '|'); the rest is the file.
#include "FuzzSupport.h"
#include "ReportFiles.h"
#include "reports/engine/ReportText.h"
#include "reports/engine/SalesSearch.h"
#include "shared/AppError.h"
#include "shared/TDiskLabel_class.h"
#include "shared/TextReader.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr quint8 PrinterNameBit = 0x01;
constexpr quint8 WholeNameBit = 0x02;
constexpr quint8 ReceiptListBit = 0x04;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TReportFiles files;
    TFuzzInput input(data, size);
    const quint8 flags = input.U8();
    const QByteArray rest = input.Rest();
    const qsizetype eol = rest.indexOf('\n');
    const QStringList terms = DecodeStoredText(eol < 0 ? QByteArray() : rest.left(eol)).split(u'|');
    const QString name = terms.value(0);
    const QString symbol = terms.value(1);
    QString rate = terms.value(2);
    NormalizeRateText(rate);
    const QString path = files.Write(u"2012/03/05/0012.txt"_s, eol < 0 ? rest : rest.mid(eol + 1));

    TReportText text;
    try {
        text.Load(path);
    } catch (const TAppError &) {
        FuzzSupport::Count("files", 1);
        return 0;
    }
    const TDiskLabelList labels;
    const TSearchFile file{path, 7, &labels};
    const QString longPeriod = u"w okresie od 01-03-2012 do 31-03-2012"_s;
    TSearchOutput out;
    out.ReceiptListShown = flags & ReceiptListBit;
    // A daily report block cut short stops a search with a message naming the file.
    const auto guarded = [](const auto &search) {
        try {
            search();
        } catch (const TAppError &) {
        }
    };
    const bool printerName = flags & PrinterNameBit;
    const bool wholeName = flags & WholeNameBit;
    guarded([&] { SearchByName(text, symbol, rate, name, longPeriod, printerName, wholeName, file, out); });
    guarded([&] { SearchByName(text, {}, {}, name, longPeriod, printerName, wholeName, file, out); });
    guarded([&] { SearchBySymbol(text, symbol, longPeriod, file, out); });
    guarded([&] { SearchByRate(text, rate, u"od 01-03-2012 do 31-03-2012"_s, file, out); });
    FuzzSupport::Count("files", 1);
    return 0;
}
