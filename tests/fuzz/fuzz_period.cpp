// The period assembly over fuzzed stored copies: two files (cut where the input says) added to one
// period, with the report options drawn from the first byte, then the period summary.
#include "FuzzSupport.h"
#include "ReportFiles.h"
#include "reports/engine/PeriodAssembly.h"
#include "shared/AppError.h"
#include "shared/Clock.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr quint8 ShortBit = 0x01;
constexpr quint8 RefuseBit = 0x02;
constexpr quint8 InSumsBit = 0x04;
constexpr quint8 KeepDiskBit = 0x08;
constexpr quint8 HeaderBit = 0x10;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TReportFiles files;
    TFuzzInput input(data, size);
    const quint8 flags = input.U8();
    const QByteArray rest = input.Rest();
    // The second file starts at a form feed, so seeds made of two copies keep their halves.
    const qsizetype cut = rest.indexOf('\f');
    const QString paths[] = {
        files.Write(u"2012/03/05/0012.txt"_s, cut < 0 ? rest : rest.left(cut)),
        files.Write(u"2012/03/06/0013.txt"_s, cut < 0 ? QByteArray() : rest.mid(cut + 1)),
    };

    TAssemblyOptions options;
    options.Short = flags & ShortBit;
    options.RefuseCurrencyChange = flags & RefuseBit;
    options.CurrencyInSums = flags & InSumsBit;
    options.KeepDisk = flags & KeepDiskBit;
    options.Title = u"ABC 12345678"_s;
    static const TFixedClock clock(QDateTime(QDate(2012, 3, 6), QTime(14, 30, 15)));
    options.Clock = &clock;
    if (flags & HeaderBit)
        options.AppendHeader = [](QStringList &lines) { lines << u"NAGŁÓWEK"_s << u"dd-mm-yyyy"_s; };

    TPeriodState state;
    state.BeginPeriod();
    state.Sums.Disk = 7;
    QStringList lines{u"Raport okresowy"_s};
    const qsizetype files_ = cut < 0 ? 1 : 2;
    try {
        for (qsizetype i = 0; i < files_; ++i) {
            if (AddReportFile(paths[i], state, lines, options) == TAddResult::CurrencyRefused)
                break;
        }
        WriteSummary(lines, options.Short, state.Previous, state.Sums, options.Title, clock.Now().time(),
                     state.SlotSearchFrom);
    } catch (const TAppError &) {
    }
    FuzzSupport::Count("files", quint64(files_));
    return 0;
}
