#include "shared/ui/UiFont.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

QFont UiFont(int points, bool bold)
{
    QFont font;
    font.setFamilies({u"Tahoma"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s});
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}
