#include "shared/ProjectUtils.h"

QString EnsureTrailingChar(const QString &text, QChar ch)
{
    if (text.isEmpty() || text.endsWith(ch))
        return text;
    return text + ch;
}
