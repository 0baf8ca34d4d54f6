#include "SampleArchive.h"

TSampleArchiveOptions FullMediumOptions(const QString &root, quint64 seed)
{
    TSampleArchiveOptions options;
    options.Root = root;
    options.Seed = seed;
    options.Printers = 1;
    options.MediaPerPrinter = 1;
    options.DaysPerMedium = FullMediumReports;
    options.LastMediumOpen = false;
    options.MinFileBytes = FullMediumMinFileBytes;
    options.MaxFileBytes = FullMediumMaxFileBytes;
    return options;
}

TSampleArchive GenerateSampleArchive(const TSampleArchiveOptions &, const TSampleProgress &)
{
    return {};
}

QByteArray MakeDigestFile(const QByteArray &, const QByteArray &, const QByteArray &)
{
    return {};
}
