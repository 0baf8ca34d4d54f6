#pragma once

#include <QChar>
#include <QDir>
#include <QString>

// Text with ch appended unless it is empty or already ends with ch. With the system's separator
// (the default) the text is a folder and takes the system's separators throughout, so that on
// Windows "C:/arch/" becomes "C:\arch\", never "C:/arch/\".
QString EnsureTrailingChar(const QString &text, QChar ch = QDir::separator());
