#pragma once

#include <QChar>
#include <QDir>
#include <QString>

#include "ArchiveLayout.h"
#include "ArchiveScan.h"

// Text with ch appended unless it is empty or already ends with ch.
QString EnsureTrailingChar(const QString &text, QChar ch = QDir::separator());
