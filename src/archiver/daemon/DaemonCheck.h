#pragma once

#include <QStringList>

// What sarvikd would work with: the settings file, the archive folder and its free space, the
// port and whether the frame key is there (never the key itself).
struct TDaemonCheck
{
    QStringList Lines;
    bool Usable = true;   // the archiver could start and archive with these settings
};

// Reads the settings as sarvikd reads them at start.
TDaemonCheck CheckDaemonSettings();

// "12,3 GB", "850,0 MB": a size in bytes as the check shows it.
QString SizeText(qint64 bytes);
