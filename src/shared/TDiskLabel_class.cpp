/*
 * Reads a disk label text file into a TDiskLabel and keeps lists of labels for one medium folder.
 * The label lines come in a fixed order: disk number, cash register, NIP, the first report, and on
 * a closed label the last report, the closing time, turnover lines and a RAM line. The parsing
 * helpers throw TLineError. LoadFromLines turns that into a TAppError carrying the line number,
 * and LoadFromFile adds the file name and folder. LoadDiskLabels lists the label files in a
 * folder, keeps those of one cash register and sorts them by disk number.
 */
#include "shared/TDiskLabel_class.h"

#include <algorithm>
#include <stdexcept>

#include <QDir>
#include <QFileInfo>
#include <QTime>

#include "shared/AppError.h"
#include "shared/ArchiveLayout.h"
#include "shared/ArchiveScan.h"
#include "shared/PrintedForms.h"
#include "shared/ProjectUtils.h"
#include "shared/TextReader.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr auto ValueMark = u": ";
constexpr auto TurnoverMark = u"obrót";
// A label with only its first four lines is open, and its last report counts as the highest
// number.
constexpr int OpenLabelReportTo = MaxReportNumber;
constexpr int ReportNumberWidth = 4;
constexpr int DateTextLength = 10;
constexpr int TimeTextLength = 8;
// These are 0-based offsets for mid, so offset 22 is character 23.
constexpr int AmountStart = 22;         // characters 23-36 of a turnover line
constexpr int AmountLength = 14;
constexpr int CurrencyStart = 37;       // characters 38-47
constexpr int CurrencyLength = 10;
constexpr int RamCountStart = 12;       // characters 13-15 of the RAM line
constexpr int RamCountLength = 3;
constexpr int NipMinLength = 10;
constexpr int NipMaxLength = 13;
constexpr int NipDigits = 10;
constexpr int RuleWidth = 42;

const QString FormatError = u"Nieprawidłowy format etykiety dysku."_s;

// An error of one label line; LoadFromLines adds the line number.
struct TLineError
{
    QString Message;
};

// Being noreturn lets helpers call Fail where a value would otherwise have to be returned.
[[noreturn]] void Fail(const QString &message)
{
    throw TLineError{message};
}

// Optional sign and ASCII digits, blanks around allowed; otherwise the conversion error.
int ToInteger(QStringView text)
{
    const QStringView t = text.trimmed();
    bool ok = false;
    // Surrounding blanks are removed first, so " 12 " gives 12; the message still quotes the
    // untrimmed text.
    const int value = t.toInt(&ok, 10);
    if (!ok)
        Fail(u"'%1' nie jest poprawną liczbą całkowitą."_s.arg(text));
    return value;
}

// The text after the first ": " of a line; a line without one does not fit the layout.
qsizetype ValueStart(QStringView line)
{
    const qsizetype mark = line.indexOf(ValueMark);
    if (mark < 0)
        Fail(FormatError);
    // Two characters are added for ": ", so the value begins right after the first such mark.
    return mark + QStringView(ValueMark).size();
}

QStringView ValueOf(QStringView line)
{
    return line.sliced(ValueStart(line));
}

// The dd-mm-yyyy date the text begins with; nullopt unless a valid date.
std::optional<QDate> DateAt(QStringView text)
{
    if (text.size() < DateTextLength)
        return std::nullopt;
    const QDate date = ReadDateText(text.first(DateTextLength));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

struct TReportLine
{
    int Number;
    QDate Date;
};

TReportLine ReadReportLine(QStringView line)
{
    const QStringView value = ValueOf(line);
    const int number = ToInteger(value.first(std::min<qsizetype>(ReportNumberWidth, value.size())));
    if (number < MinReportNumber || number > MaxReportNumber)
        Fail(u"Numer raportu fiskalengo musi być w zakresie od 1 do 2200."_s);
    // The number comes from up to four characters at the start of the value, and the date from the
    // last ten characters of the whole line, whatever stands between them.
    const QStringView dateText = line.last(std::min<qsizetype>(DateTextLength, line.size()));
    const std::optional<QDate> date = DateAt(dateText);
    if (!date)
        Fail(u"Nieprawidłowy format daty (dd-mm-rrrr) - %1"_s.arg(dateText));
    return {number, *date};
}

QDateTime ReadCloseDate(QStringView line)
{
    // One more character after ": " is skipped, clamped to the line length. The date is the first
    // ten characters of what remains and the time "hh:mm:ss" is its last eight, and both must be
    // valid.
    const qsizetype start = std::min(ValueStart(line) + 1, line.size());
    const QStringView text = line.sliced(start);
    const std::optional<QDate> date = DateAt(text);
    const QTime time = text.size() >= TimeTextLength
        ? QTime::fromString(text.last(TimeTextLength).toString(), u"hh:mm:ss"_s)
        : QTime();
    if (!date || !time.isValid())
        Fail(u"Nieprawidłowy format daty (dd-mm-rrrr  hh:mm:ss) - %1"_s.arg(text));
    return QDateTime(*date, time);
}

// Hundredths of a decimal number with "." or "," before its fraction, blanks around allowed.
qint64 ReadAmount(QStringView text)
{
    const std::optional<qint64> value = ReadHundredths(text);
    // A negative amount is rejected like an unreadable one.
    if (!value || *value < 0)
        Fail(u"Nieprawidłowy obrót dysku."_s);
    return *value;
}

void CheckNip(const QString &nip)
{
    qsizetype first = 0;
    // Leading non-digits, such as a country prefix, are skipped. The rest must be 10 to 13
    // characters of digits, spaces and hyphens with exactly ten digits, so "123-456-78-90" passes.
    while (first < nip.size() && !(nip[first] >= u'0' && nip[first] <= u'9'))
        ++first;
    const QStringView rest = QStringView(nip).sliced(first);
    if (rest.size() < NipMinLength || rest.size() > NipMaxLength)
        Fail(u"Niewłaściwa długość NIP-u - %1"_s.arg(nip));
    int digits = 0;
    for (const QChar ch : rest) {
        if (ch >= u'0' && ch <= u'9')
            ++digits;
        else if (ch != u' ' && ch != u'-')
            Fail(u"Niedozwolone znaki w NIP-ie - %1"_s.arg(nip));
    }
    if (digits != NipDigits)
        Fail(u"Niewłaściwa ilość cyfr w NIP-ie - %1"_s.arg(nip));
}

} // namespace

TDiskLabel::TDiskLabel(const QString &aFileName, const IClock &clock)
{
    if (!aFileName.isEmpty())
        LoadFromFile(aFileName, clock);
}

void TDiskLabel::Clear()
{
    *this = TDiskLabel();
}

void TDiskLabel::LoadFromFile(const QString &aFileName, const IClock &clock)
{
    // ReadTextFile is called outside the try, so only errors from parsing get the file and folder
    // appended.
    Clear();
    const QStringList lines = ReadTextFile(aFileName, MaxLabelFileBytes);
    try {
        LoadFromLines(lines, clock);
    } catch (const TAppError &e) {
        // The line's message as it stands, then which label of which medium folder it is.
        const QFileInfo file(aFileName);
        throw TAppError(e.Message() + u"\nPlik etykiety: %1, folder nośnika: %2"_s.arg(
                                          file.fileName(), QDir::toNativeSeparators(file.absolutePath())));
    }
}

void TDiskLabel::LoadFromLines(const QStringList &lines, const IClock &clock)
{
    Clear();
    // The label is parsed into a local object and moved into *this only at the end, so a failed
    // load leaves this label cleared.
    TDiskLabel label;
    qsizetype L = 0;
    // Each access records its index in L for the error message and fails with FormatError when the
    // label has fewer lines.
    const auto line = [&](qsizetype ix) -> QStringView {
        L = ix;
        if (ix >= lines.size())
            Fail(FormatError);
        return lines[ix];
    };
    try {
        label.Number = ToInteger(ValueOf(line(0)));
        if (label.Number < MinDiskNumber || label.Number > MaxDiskNumber)
            Fail(u"Numer dysku musi być w zakresie od 1 do 999."_s);

        label.CashRegister = ValueOf(line(1)).toString();
        if (label.CashRegister.size() != CashRegisterLength)
            Fail(u"Nieprawidłowy number unikatowy drukarki fiskalnej - %1"_s.arg(label.CashRegister));

        label.NIP = ValueOf(line(2)).trimmed().toString();
        CheckNip(label.NIP);

        const TReportLine first = ReadReportLine(line(3));
        label.ReportFrom = first.Number;
        label.ReportFromDate = first.Date;

        // line(3) has already required four lines, so exactly four means an open label, closed up
        // to today's date.
        if (lines.size() <= 4) {
            label.ReportTo = OpenLabelReportTo;
            label.ReportToDate = clock.Today();
        } else {
            const TReportLine last = ReadReportLine(line(4));
            label.ReportTo = last.Number;
            label.ReportToDate = last.Date;
            label.CloseDiskDate = ReadCloseDate(line(5));

            qsizetype ix = 6;
            line(ix);   // a closed label needs at least its RAM line
            while (ix < lines.size() && lines[ix].contains(TurnoverMark)) {
                const QStringView turnover = line(ix);
                TDiskSum sum;
                sum.Sum = ReadAmount(turnover.mid(AmountStart, AmountLength));
                sum.Currency = turnover.mid(CurrencyStart, CurrencyLength).toString();
                label.DiskSums.append(sum);
                ix += 2;
            }
            const QStringView ram = line(ix);
            bool ok = false;
            const int count = ram.mid(RamCountStart, RamCountLength).trimmed().toInt(&ok);
            // An unreadable RAM count becomes 0 rather than an error.
            label.RAMClearCount = ok ? count : 0;
        }
    } catch (const TLineError &e) {
        // L is 0-based, so one is added for the message.
        throw TAppError(u"Błąd w wierszu %1. %2"_s.arg(L + 1).arg(e.Message).trimmed());
    }
    *this = std::move(label);
}

int TDiskLabel::ixOfCurrency(const QString &aCurrency) const
{
    for (qsizetype i = 0; i < DiskSums.size(); ++i) {
        // Currencies are compared exactly, with case; -1 means the currency is absent.
        if (DiskSums[i].Currency == aCurrency)
            return static_cast<int>(i);
    }
    return -1;
}

void TDiskLabel::PrintLabel(QStringList &mm) const
{
    mm.append(u"  ETYKIETA NOŚNIKA KOPII ELEKTRONICZNEJ"_s);
    // A negative disk number is printed as 0.
    mm.append(u"Numer nośnika: "_s + DiskNumberText(std::max(Number, 0)));
    mm.append(u"Zawiera dane z kasy: "_s + CashRegister);
    mm.append(u"Od dnia "_s + DateText(ReportFromDate) + u" do "_s + DateText(ReportToDate));
    // Report numbers are zero-padded to four digits, so 12 prints as "0012".
    mm.append(u"Od rap. nr %1 do %2"_s.arg(ReportFrom, ReportNumberWidth, 10, QLatin1Char('0'))
                  .arg(ReportTo, ReportNumberWidth, 10, QLatin1Char('0')));
    mm.append(QString(RuleWidth, u'-'));
}

TDiskLabel &TDiskLabelList::AddFromFile(const QString &aFileName, const IClock &clock)
{
    // The constructor loads the file, so a parse error propagates before the push and the list
    // stays unchanged.
    auto label = std::make_unique<TDiskLabel>(aFileName, clock);
    fItems.push_back(std::move(label));
    return *fItems.back();
}

void TDiskLabelList::Delete(int ix)
{
    if (ix < 0 || ix >= Count())
        throw std::out_of_range("TDiskLabelList::Delete");
    fItems.erase(fItems.begin() + ix);
}

int TDiskLabelList::ixOfDisk(int aNumber) const
{
    for (size_t i = 0; i < fItems.size(); ++i) {
        if (fItems[i]->Number == aNumber)
            return static_cast<int>(i);
    }
    return -1;
}

void TDiskLabelList::Sort()
{
    // A stable sort keeps labels with equal disk numbers in the order they were listed.
    std::stable_sort(fItems.begin(), fItems.end(),
                     [](const auto &a, const auto &b) { return a->Number < b->Number; });
}

void LoadDiskLabels(const QString &diskFolder, QString &cashRegister, TDiskLabelList &labels,
                    const IClock &clock, const TScanPump &pump)
{
    // A trailing separator is ensured so that folder + name forms a path.
    const QString folder = EnsureTrailingChar(diskFolder, QDir::separator());
    labels.Clear();
    // An empty cashRegister takes the register of the first label read; otherwise it is normalized
    // before the comparison below.
    if (!cashRegister.isEmpty())
        cashRegister = CashRegisterShownForm(cashRegister.toUpper());

    QStringList names;
    ListDirectory(folder, QString::fromUtf16(LabelFileMask), QString::fromUtf16(LabelFilePattern),
                  true, names, TEntryKind::Any, pump);
    for (const QString &name : std::as_const(names)) {
        const TDiskLabel &label = labels.AddFromFile(folder + name, clock);
        if (cashRegister.isEmpty())
            cashRegister = label.CashRegister;
        else if (label.CashRegister.toUpper() != cashRegister)
            labels.Delete(labels.Count() - 1);
    }
    labels.Sort();
}
