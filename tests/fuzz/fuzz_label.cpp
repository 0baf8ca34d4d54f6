// The medium label reader over a fuzzed label file, alone and through the medium folder's list.
#include "FuzzSupport.h"
#include "ReportFiles.h"
#include "shared/AppError.h"
#include "shared/Clock.h"
#include "shared/TDiskLabel_class.h"

using namespace Qt::Literals::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The folder and the clock are static, so they live across inputs, and each input overwrites
    // the same label file.
    static TReportFiles files;
    static const TFixedClock clock(QDateTime(QDate(2012, 3, 5), QTime(14, 30, 15)));
    const QString path = files.Write(u"etykieta_007.txt"_s,
                                     QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    // A TAppError raised for malformed label text is an expected outcome, not a fuzz failure; any
    // other exception still reaches the fuzzer.
    try {
        TDiskLabel label(path, clock);
        QStringList printed;
        label.PrintLabel(printed);
        label.ixOfCurrency(u"PLN       "_s);
    } catch (const TAppError &) {
    }
    try {
        QString printer;
        TDiskLabelList labels;
        // This reaches the same file a second way, through the list built from the medium folder's
        // contents.
        LoadDiskLabels(files.Medium(), printer, labels, clock);
        labels.Sort();
        labels.ixOfDisk(7);
    } catch (const TAppError &) {
    }
    FuzzSupport::Count("files", 1);
    return 0;
}
