#include "shared/ProjectUtils.h"

QString EnsureTrailingChar(const QString &text, QChar ch)
{
    if (text.isEmpty())
        return text;
    // A folder takes the system's separators throughout: Qt's dialogs and QDir give '/' on Windows
    // too, and a folder is stored and shown in one form.
    QString result = ch == QDir::separator() ? QDir::toNativeSeparators(text) : text;
    if (!result.endsWith(ch))
        result += ch;
    return result;
}
