/*
 * Builds and checks the names and paths of the archive: year, month and day folders, report files
 * of four digits with ".txt", medium folders named after the cash register and a three-digit disk
 * number, and label, key and digest files. The builders zero-pad numbers and throw TAppError on a
 * negative number, an unsafe cash register or an invalid date or label name. The checkers take
 * views and answer false or nullopt instead. Numbers are read by DecimalValue from ASCII digits
 * only, so signs, spaces and other digit scripts never pass.
 */
#include "shared/ArchiveLayout.h"

#include <QDir>
#include <QRegularExpression>

#include "shared/AppError.h"
#include "shared/ProjectUtils.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Year folders run from 2000 to 9999.
constexpr int MinArchiveYear = 2000;
constexpr int MaxArchiveYear = 9999;
constexpr int MonthsInYear = 12;
constexpr int MaxReportFileNumber = 9999;
constexpr int ReportFileNameLength = 8;
constexpr int ReportNumberDigits = 4;
constexpr int DiskNumberDigits = 3;
constexpr int YearDigits = 4;
constexpr int MonthDayDigits = 2;
// A day folder text is YYYYMMDD, eight characters.
constexpr int DayFolderTextLength = YearDigits + 2 * MonthDayDigits;
// "etykieta_" (9) plus three digits plus ".txt" (4) is 16 characters.
constexpr int LabelFileNameLength = 16;
// "etykieta_" plus the three digits, without the extension.
constexpr int LabelDigestStemLength = 12;
// "NNNN.": what a leftover's digest keeps of its name.
constexpr int LeftoverStemLength = 5;
constexpr auto LabelPrefix = u"etykieta_";
constexpr auto TextExtension = u".txt";
constexpr auto DigestExtension = u"skt";
constexpr auto NoMediumSuffix = u"_0000";

// Value of a text made only of ASCII digits, or -1 (empty, other characters, too long).
int DecimalValue(QStringView text)
{
    // Nine digits stay below 1000000000, so the value never overflows an int.
    constexpr int MaxDigits = 9;
    if (text.isEmpty() || text.size() > MaxDigits)
        return -1;
    int value = 0;
    for (const QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return -1;
        value = value * 10 + (ch.unicode() - u'0');
    }
    return value;
}

bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

QString ZeroPadded(int value, int digits)
{
    // A negative number would print a minus sign into a file name. A value wider than digits is
    // not cut: 12345 with 4 digits stays "12345".
    if (value < 0)
        throw TAppError(u"Niedozwolona liczba ujemna w nazwie archiwum: %1"_s.arg(value));
    return u"%1"_s.arg(value, digits, 10, QLatin1Char('0'));
}

QString Folder(const QString &path)
{
    return EnsureTrailingChar(path, QDir::separator());
}

bool IsUpperLetter(QChar ch)
{
    return ch >= u'A' && ch <= u'Z';
}

bool IsDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

// Characters a file name may carry on every platform, without "." so ".." cannot be formed.
bool IsSafeNameChar(QChar ch)
{
    // Printable ASCII only, from 0x20 to 0x7E, without path separators, wildcard and reserved
    // characters, or the dot.
    constexpr QStringView Refused = u"/\\:*?\"<>|.";
    return ch.unicode() >= 0x20 && ch.unicode() < 0x7F && !Refused.contains(ch);
}

bool IsCashRegisterWith(QStringView text, QChar separator)
{
    if (text.size() != CashRegisterLength || text[CashRegisterSeparatorIndex] != separator)
        return false;
    // Before the separator only A to Z, after it only 0 to 9.
    for (int i = 0; i < CashRegisterLength; ++i) {
        if (i < CashRegisterSeparatorIndex && !IsUpperLetter(text[i]))
            return false;
        if (i > CashRegisterSeparatorIndex && !IsDigit(text[i]))
            return false;
    }
    return true;
}

// Mask matching with backtracking over the last "*"; linear for the masks the archive uses.
bool WildcardMatch(QStringView name, QStringView mask)
{
    // starMask is the last "*" seen, and starName is where in the name that star's match currently
    // ends.
    qsizetype n = 0, m = 0, starMask = -1, starName = 0;
    while (n < name.size()) {
        // Example: "abcd" against "a*d": "a" matches, the star is noted, "d" fails on "b" and "c",
        // and each failure lets the star swallow one more character until "d" meets "d".
        if (m < mask.size() && mask[m] == u'*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size()
                   && (mask[m] == u'?' || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left at the end of the mask match an empty rest.
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

} // namespace

std::optional<QDate> DayFolderDate(QStringView joined)
{
    // Only the first eight characters are read; anything after them is ignored.
    if (joined.size() < DayFolderTextLength)
        return std::nullopt;
    const int year = DecimalValue(joined.sliced(0, YearDigits));
    const int month = DecimalValue(joined.sliced(YearDigits, MonthDayDigits));
    const int day = DecimalValue(joined.sliced(YearDigits + MonthDayDigits, MonthDayDigits));
    // The day is not range-checked here; QDate rejects a day 31 in a 30-day month, and also -1
    // from bad digits.
    if (!InRange(year, MinArchiveYear, MaxArchiveYear) || !InRange(month, 1, MonthsInYear))
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool ValidateArchiveName(QStringView name, TArchiveNameKind kind)
{
    switch (kind) {
    case TArchiveNameKind::YearFolder:
        // DecimalValue's -1 for non-digits falls outside every range, so such names fail.
        return InRange(DecimalValue(name), MinArchiveYear, MaxArchiveYear);
    case TArchiveNameKind::MonthFolder:
        return InRange(DecimalValue(name), 1, MonthsInYear);
    case TArchiveNameKind::DayFolder:
        return DayFolderDate(name).has_value();
    case TArchiveNameKind::ReportFile:
        // Accepts "0001.txt" to "9999.txt", extension in any case; "0000.txt" is refused.
        return name.size() == ReportFileNameLength
            && InRange(DecimalValue(name.sliced(0, ReportNumberDigits)), 1, MaxReportFileNumber)
            && name.sliced(ReportNumberDigits).compare(TextExtension, Qt::CaseInsensitive) == 0;
    }
    return false;
}

bool MatchesMask(QStringView name, QStringView mask)
{
    // "*." is the mask of names without an extension.
    if (mask.endsWith(u'.')) {
        // With a mask such as "*.", any dot in the name fails, and the rest of the mask without
        // its dot is matched.
        if (name.contains(u'.'))
            return false;
        return WildcardMatch(name, mask.chopped(1));
    }
    return WildcardMatch(name, mask);
}

bool IsShownCashRegister(QStringView text)
{
    return IsCashRegisterWith(text, u' ');
}

bool IsFolderCashRegister(QStringView text)
{
    return IsCashRegisterWith(text, u'_');
}

bool IsSafeCashRegister(QStringView text)
{
    // The character at the separator position is not checked; CashRegisterFolderForm overwrites
    // it.
    if (text.size() != CashRegisterLength)
        return false;
    for (int i = 0; i < CashRegisterLength; ++i) {
        if (i != CashRegisterSeparatorIndex && !IsSafeNameChar(text[i]))
            return false;
    }
    return true;
}

QString CashRegisterFolderForm(QStringView cashRegister)
{
    if (!IsSafeCashRegister(cashRegister))
        throw TAppError(u"Nieprawidłowy numer unikatowy drukarki fiskalnej - %1"_s.arg(cashRegister));
    QString folder = cashRegister.toString();
    folder[CashRegisterSeparatorIndex] = u'_';
    return folder;
}

QString CashRegisterShownForm(QStringView cashRegister)
{
    QString shown = cashRegister.toString();
    // No check: a text too short to reach the separator comes back unchanged.
    if (shown.size() > CashRegisterSeparatorIndex)
        shown[CashRegisterSeparatorIndex] = u' ';
    return shown;
}

QString DiskNumberText(int diskNumber)
{
    return ZeroPadded(diskNumber, DiskNumberDigits);
}

QString MediumFolderName(QStringView cashRegister, int diskNumber)
{
    // Disk 7 gives the cash register's folder form followed by ".007".
    return CashRegisterFolderForm(cashRegister) + u'.' + DiskNumberText(diskNumber);
}

QString MediumFolderPath(const QString &root, QStringView cashRegister, int diskNumber)
{
    return Folder(root) + MediumFolderName(cashRegister, diskNumber) + QDir::separator();
}

std::optional<TMediumFolder> ParseMediumFolderName(QStringView name)
{
    static const QRegularExpression pattern(QString::fromUtf16(MediumFolderPattern));
    if (!pattern.match(name).hasMatch())
        return std::nullopt;
    TMediumFolder medium;
    // Assumes what the pattern accepts: the cash register first, one separator character, then the
    // disk text.
    medium.CashRegister = CashRegisterShownForm(name.first(CashRegisterLength));
    medium.DiskText = name.sliced(CashRegisterLength + 1).toString();
    medium.DiskNumber = DecimalValue(medium.DiskText);
    return medium;
}

QString DateFolderPath(const QString &mediumFolder, int year, int month, int day)
{
    const QChar sep = QDir::separator();
    // Year 5, month 3 and day 9 give "0005", "03" and "09", each followed by a separator.
    return Folder(mediumFolder) + ZeroPadded(year, YearDigits) + sep
        + ZeroPadded(month, MonthDayDigits) + sep + ZeroPadded(day, MonthDayDigits) + sep;
}

QString DateFolderPath(const QString &mediumFolder, QDate date)
{
    if (!date.isValid())
        throw TAppError(u"Nieprawidłowa data folderu raportu."_s);
    return DateFolderPath(mediumFolder, date.year(), date.month(), date.day());
}

QString ReportFileName(int reportNumber)
{
    // Report 12 gives "0012.txt".
    return ZeroPadded(reportNumber, ReportNumberDigits) + TextExtension;
}

QString ReportFilePath(const QString &folder, int reportNumber)
{
    return Folder(folder) + ReportFileName(reportNumber);
}

QString UnknownReportPath(const QString &mediumFolder)
{
    return ReportFilePath(mediumFolder, UnknownReportNumber);
}

QString NoMediumReportPath(const QString &root, QStringView cashRegister)
{
    // The report file kept beside the medium folders: the cash register's folder form with
    // "_0000.txt".
    return Folder(root) + CashRegisterFolderForm(cashRegister) + NoMediumSuffix + TextExtension;
}

QString DigestFilePath(const QString &textPath)
{
    // Replaces the last three characters: "0012.txt" gives "0012.skt"; a text shorter than three
    // characters is replaced whole.
    return textPath.chopped(qMin<qsizetype>(3, textPath.size())) + DigestExtension;
}

QString LabelFileName(int labelNumber)
{
    // Label 5 gives "etykieta_005.txt".
    return LabelPrefix + DiskNumberText(labelNumber) + TextExtension;
}

bool IsSafeLabelFileName(QStringView sentName)
{
    const qsizetype prefix = QStringView(LabelPrefix).size();
    // The three middle characters need only be safe name characters here, not digits.
    if (sentName.size() != LabelFileNameLength
        || !sentName.startsWith(LabelPrefix, Qt::CaseInsensitive)
        || !sentName.endsWith(TextExtension, Qt::CaseInsensitive))
        return false;
    for (const QChar ch : sentName.sliced(prefix, DiskNumberDigits)) {
        if (!IsSafeNameChar(ch))
            return false;
    }
    return true;
}

bool IsLabelFileName(QStringView sentName)
{
    if (!IsSafeLabelFileName(sentName))
        return false;
    const QStringView number = sentName.sliced(QStringView(LabelPrefix).size(), DiskNumberDigits);
    // Also requires digits with a value of at least 1, so "etykieta_000.txt" is refused.
    return DecimalValue(number) >= 1;
}

QString LabelFilePath(const QString &mediumFolder, QStringView sentName)
{
    if (!IsSafeLabelFileName(sentName))
        throw TAppError(u"Nieprawidłowa nazwa pliku etykiety - %1"_s.arg(sentName));
    return Folder(mediumFolder) + sentName;
}

QString LabelDigestPath(const QString &mediumFolder, QStringView sentName)
{
    if (!IsSafeLabelFileName(sentName))
        throw TAppError(u"Nieprawidłowa nazwa pliku etykiety - %1"_s.arg(sentName));
    // Keeps "etykieta_NNN" and adds ".skt": "etykieta_005.txt" gives "etykieta_005.skt".
    return Folder(mediumFolder) + sentName.first(LabelDigestStemLength) + u'.' + DigestExtension;
}

QString KeyFilePath(const QString &mediumFolder, QStringView cashRegister, int diskNumber)
{
    // The cash register's folder form, "_", the three-digit disk number and ".skt".
    return Folder(mediumFolder) + CashRegisterFolderForm(cashRegister) + u'_'
        + DiskNumberText(diskNumber) + u'.' + DigestExtension;
}

bool IsLeftoverReportName(QStringView name)
{
    static const QRegularExpression pattern(QString::fromUtf16(LeftoverReportPattern));
    // A name must pass both the text-file mask and the pattern.
    return MatchesMask(name, TextFileMask) && pattern.match(name).hasMatch();
}

QString LeftoverDigestPath(const QString &mediumFolder, QStringView leftoverName)
{
    // Keeps "NNNN." and adds "skt", so "0012.txt" gives "0012.skt"; a name shorter than five
    // characters is used whole.
    return Folder(mediumFolder) + leftoverName.first(qMin<qsizetype>(LeftoverStemLength, leftoverName.size()))
        + DigestExtension;
}
