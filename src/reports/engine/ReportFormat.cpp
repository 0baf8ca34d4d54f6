#include "reports/engine/ReportFormat.h"

#include <QDate>
#include <QLocale>

#include "reports/engine/ProjectTypes.h"

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qint64 Hundred = 100;
constexpr int CentsDigits = 2;
constexpr int DecimalBase = 10;
} // namespace

QString DashLine()
{
    return QString(PrintWidth, u'-');
}

QString CenterText(const QString &text, int width)
{
    const qsizetype pad = (width - text.size()) / 2;
    return pad > 0 ? QString(pad, u' ') + text : text;
}

QString AmountText(qint64 amount)
{
    if (amount == AmountOverflow)
        return u"PRZEPEŁNIENIE"_s;
    const quint64 abs = amount < 0 ? 0 - static_cast<quint64>(amount) : static_cast<quint64>(amount);
    return (amount < 0 ? u"-"_s : QString()) + QString::number(abs / Hundred) + QLocale().decimalPoint()
        + QString::number(abs % Hundred, DecimalBase).rightJustified(CentsDigits, u'0');
}

QString AmountLine(const QString &label, qint64 amount)
{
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

QString DateText(const QDate &date)
{
    return date.toString(u"dd-MM-yyyy"_s);
}
