#pragma once

#include <QString>
#include <QStringList>

#include "ArchiveScan.h"

// The months a medium folder holds reports of, as the month list shows them ("2024\03" on
// every platform: the year folder, a backslash, the month folder), sorted as text.
QStringList ListMediumMonths(const QString &mediumFolder, const TScanPump &pump = {});
