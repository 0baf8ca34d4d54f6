#include "TervioPrintout.h"

TPtuRates DefaultPtuRates()
{
    return {2300, 800, 500, 0, PtuRateExempt, PtuRateUnused, PtuRateUnused};
}

TPrintoutGenerator::TPrintoutGenerator(TPrinterIdentity printer, quint64 seed)
    : fPrinter(std::move(printer)), fState(seed)
{
}

TDayCopy TPrintoutGenerator::MakeDay(const TDayOptions &options)
{
    TDayCopy copy;
    copy.Summary.Date = options.Date;
    copy.Summary.ReportNumber = options.ReportNumber;
    return copy;
}

TDayCopy TPrintoutGenerator::NextDay(TDayOptions options)
{
    return MakeDay(options);
}

void TPrintoutGenerator::SetNext(QDate date, int reportNumber, int receiptNumber)
{
    fNextDate = date;
    fNextReport = reportNumber;
    fNextReceipt = receiptNumber;
}

QByteArray MakeMediumLabel(const TMediumLabelInfo &)
{
    return {};
}

QByteArray ToPrinterBytes(const QString &text)
{
    return text.toLatin1();
}
