/*
 * Text helpers for printed report lines that are PrintWidth characters wide.
 */
#include "reports/engine/ReportFormat.h"

#include <QDate>

#include "reports/engine/ProjectTypes.h"

using namespace Qt::Literals::StringLiterals;

QString DashLine()
{
    return QString(PrintWidth, u'-');
}

QString CenterText(const QString &text, int width)
{
    // Half the spare width, rounded down: a 9-character text in 42 columns gets 16 spaces. Text as
    // wide as the line or wider is returned unpadded.
    const qsizetype pad = (width - text.size()) / 2;
    return pad > 0 ? QString(pad, u' ') + text : text;
}

QString AmountText(qint64 amount)
{
    if (amount == AmountOverflow)
        return u"PRZEPEŁNIENIE"_s;
    return HundredthsText(amount);
}

QString AmountLine(const QString &label, qint64 amount)
{
    // rightJustified never truncates, so an overlong amount widens the line.
    return label + AmountText(amount).rightJustified(PrintWidth - label.size(), u' ');
}

void ReplaceSlotLine(QStringList &lines, QStringView slot, const QString &text, qsizetype from)
{
    for (qsizetype i = std::max<qsizetype>(from, 1); i < lines.size(); ++i) {
        if (lines[i].startsWith(slot)) {
            lines[i] = text;
            return;
        }
    }
}
