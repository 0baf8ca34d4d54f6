#pragma once

#include <QChar>
#include <QDir>
#include <QString>

// Text with ch appended unless it is empty or already ends with ch.
QString EnsureTrailingChar(const QString &text, QChar ch = QDir::separator());
